// What every test program that starts the browser engine needs: the engine
// without its sandbox when the tests run as root, and AddressSanitizer
// quiet about the engine's own objects.
#include <cstdlib>
#include <unistd.h>

// The browser engine frees some of its own objects through a base of
// another size, and keeps objects of its own (and of the font and device
// libraries it calls) until the process ends; AddressSanitizer would fail
// every test for them. Only those reports go, and only in these programs:
// they cover no code of ours.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libudev.so\n";
}

namespace {

// Chromium's sandbox cannot run as root; the program itself never turns it
// off. Set before the engine starts.
[[maybe_unused]] const bool sandboxChoice = [] {
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    return true;
}();

} // namespace
