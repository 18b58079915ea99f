#pragma once

#include <functional>
#include <string>

class UpdateRequest;
struct UpdatePackage;

// Downloads `package` from `url` into a temporary file in the target's
// folder, hashing it while it is written, and when its size and SHA-256 are
// the manifest's, writes it to disk, executable, and runs `beforeReplace`;
// when that has no objection (an empty text), renames it over `target` in
// one step. On any failure the temporary file goes and `target` stays as it
// was, byte for byte. Empty when installed, else why not.
std::string InstallPackage(UpdateRequest& request, const std::string& url, const UpdatePackage& package,
                           const std::string& target, const std::function<std::string()>& beforeReplace);
