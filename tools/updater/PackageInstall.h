#pragma once

#include "RefusedUpdate.h"

#include <functional>
#include <optional>
#include <string>

class UpdateRequest;
struct UpdatePackage;

// Downloads `package` from `url` into a temporary file in the target's
// folder, hashing it while it is written, and when its size and SHA-256 are
// the manifest's, writes it to disk, executable, and runs `beforeReplace`;
// when that has no objection, renames it over `target` in one step. On any
// failure the temporary file goes and `target` stays as it was, byte for
// byte. Nothing when installed, else why not.
using Objection = std::optional<UpdateRefusal>;
Objection InstallPackage(UpdateRequest& request, const std::string& url, const UpdatePackage& package,
                         const std::string& target, const std::function<Objection()>& beforeReplace);
