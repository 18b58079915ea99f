/*
 * Keeps one refusal record beside the program. RecordRefusal reads the last record, carries over
 * its run and wrong-arrival count when it names the same version and SHA-256, stamps the time, and
 * replaces the file in one step. ForgetRefusal unlinks the record.
 */
#include "RefusalRecord.h"

#include "TemporaryFile.h"

#include <unistd.h>

#include <chrono>
#include <optional>

void RecordRefusal(const std::string& program, RefusedUpdate refused)
{
    const auto now = std::chrono::system_clock::now();
    const std::optional<RefusedUpdate> last = ReadRefusedUpdate(program);
    const bool sameManifest = last && last->Names(refused.version, refused.sha256);
    // The time and the process tell this run from every other.
    refused.run = sameManifest ? last->run
                               : std::to_string(now.time_since_epoch().count()) + "-" + std::to_string(getpid());
    if (refused.ForWhatArrived())
        refused.wrongArrivals = (sameManifest && last->ForWhatArrived() ? last->wrongArrivals : 0) + 1;
    // recordedAt is whole seconds since the epoch.
    refused.recordedAt = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    ReplaceFile(RefusedUpdatePath(program), RecordText(refused), 0644);
}

void ForgetRefusal(const std::string& program)
{
    // A failed unlink, for example when there is no record, is ignored.
    unlink(RefusedUpdatePath(program).c_str());
}
