#include "RefusalRecord.h"

#include "TemporaryFile.h"

#include <unistd.h>

#include <chrono>

void RecordRefusal(const std::string& program, RefusedUpdate refused)
{
    // The time and the process tell this run from every other.
    refused.run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-" +
                  std::to_string(getpid());
    ReplaceFile(RefusedUpdatePath(program), RecordText(refused), 0644);
}

void ForgetRefusal(const std::string& program)
{
    unlink(RefusedUpdatePath(program).c_str());
}
