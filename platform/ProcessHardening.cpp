/*
 * Sets both the core file size limit and the dumpable flag to zero.
 */
#include "ProcessHardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

void KeepSecretsOutOfDumps()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0);
}

} // namespace platform
