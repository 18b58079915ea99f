// Starts argv[1] detached with the rest of the arguments and ends at once,
// as the program does when it hands over to the updater.
#include "ChildProcess.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    return platform::StartDetached(argv[1], std::vector<std::string>(argv + 1, argv + argc));
}
