#include "ProgramFolder.h"
#include "UpdateManifest.h"
#include "Updater.h"

// The updater, installed beside the program it updates. It trusts only the
// maker's key built into it.
int main(int argc, char** argv)
{
    const UpdaterSettings settings{std::string(BuiltInUpdateKey()), platform::ProgramFolder(), platform::DataFolder(),
                                   VORN_SHIPPED_VERSION, ""};
    return RunUpdater(std::vector<std::string>(argv + 1, argv + argc), settings);
}
