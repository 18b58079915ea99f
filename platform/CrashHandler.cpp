/*
 * Turns a fatal signal into a text report, then lets the process die of that same signal.
 * InstallCrashHandler copies the prefix into fixed storage, loads the unwinder early and routes
 * the five signals to OnFatalSignal and std::terminate to OnTerminate. OnTerminate only records
 * the exception text and aborts, so it reaches the report through SIGABRT. OnFatalSignal lets one
 * thread into WriteReport, which builds every string in a Line rather than allocating, then DieOf
 * re-raises the signal.
 */
#include "CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace platform {
namespace {

// Parallel arrays: kSignalNames[i] names kSignals[i], and g_previous[i] keeps the action that was
// in place for it.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr const char* kSignalNames[] = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Everything the handler reads is prepared beforehand in fixed storage.
char g_prefix[4096];
bool g_reportFailure = false;
char g_exception[512];
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
// Kernel id of the thread writing a report, 0 while none is; it is never cleared, since the
// process ends after the report.
std::atomic<long> g_reportingThread{0};
bool g_installed = false;

// Text assembled without allocation, for use inside the signal handler.
class Line {
public:
    Line& Add(const char* text)
    {
        for (; *text && used_ < sizeof buffer_; ++text)
            buffer_[used_++] = *text;
        return *this;
    }
    // Negates through unsigned arithmetic, so LLONG_MIN works too; digits are collected least
    // significant first and copied back reversed, e.g. -42 collects '2','4','-' and writes "-42".
    Line& Dec(long long value)
    {
        char digits[24];
        int n = 0;
        unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                         : static_cast<unsigned long long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0)
            digits[n++] = '-';
        while (n > 0 && used_ < sizeof buffer_)
            buffer_[used_++] = digits[--n];
        return *this;
    }
    Line& Hex(uintptr_t value)
    {
        Add("0x");
        char digits[2 * sizeof value];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % 16];
            value /= 16;
        } while (value);
        while (n > 0 && used_ < sizeof buffer_)
            buffer_[used_++] = digits[--n];
        return *this;
    }
    const char* Text()
    {
        // When the buffer is full its last character gives way to the terminator, so the text
        // holds at most 4159 characters.
        buffer_[used_ < sizeof buffer_ ? used_ : sizeof buffer_ - 1] = '\0';
        return buffer_;
    }
    void WriteTo(int fd) const
    {
        size_t done = 0;
        // write may take only part of the data, so it loops; on an error it stops, since nothing
        // more can be done from a handler.
        while (done < used_) {
            ssize_t n = write(fd, buffer_ + done, used_ - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

private:
    // Room for a 4095-character prefix plus '.', up to 20 digits of seconds and ".dmp".
    char buffer_[4096 + 64];
    size_t used_ = 0;
};

int SignalIndex(int sig)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig)
            return i;
    return -1;
}

long ThreadId() { return syscall(SYS_gettid); }

[[noreturn]] void DieOf(int sig)
{
    // The signal stays blocked while its handler runs, so it needs its default action and must be
    // unblocked before raise can end the process with it; _exit covers a raise that returns.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void WriteReport(int sig, const siginfo_t* info)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Line path;
    path.Add(g_prefix).Add(".").Dec(now.tv_sec).Add(".dmp");
    // O_NOFOLLOW refuses a symbolic link at the report's path.
    int fd = open(path.Text(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (g_reportFailure) {
            int error = errno;
            Line message;
            message.Add("Failed to create the crash report '").Add(path.Text()).Add("' (error ").Dec(error).Add(")\n");
            message.WriteTo(STDERR_FILENO);
        }
        return;
    }
    // The mode given to open is reduced by the umask and ignored for an existing file, so it is
    // set again.
    fchmod(fd, 0600);
    Line head;
    head.Add("signal: ").Dec(sig).Add(" ").Add(kSignalNames[SignalIndex(sig)]).Add("\n");
    head.Add("address: ").Hex(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr)).Add("\n");
    head.Add("thread: ").Dec(ThreadId()).Add("\n");
    head.Add("time: ").Dec(now.tv_sec).Add("\n");
    if (g_exception[0])
        head.Add("uncaught exception: ").Add(g_exception).Add("\n");
    head.Add("backtrace:\n");
    head.WriteTo(fd);
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
}

void OnFatalSignal(int sig, siginfo_t* info, void*)
{
    long self = ThreadId();
    long expected = 0;
    // Only the first arriving thread reports; expected then holds the reporter's id, and if that
    // is this thread the fault came from inside WriteReport.
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self)
            DieOf(sig);  // the report itself failed: end at once
        for (;;)
            pause();  // another thread is writing its report and will end the process
    }
    WriteReport(sig, info);
    DieOf(sig);
}

void CopyText(char* to, size_t size, const char* from)
{
    std::strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}

// Keeps what the uncaught exception said for the report, then aborts.
[[noreturn]] void OnTerminate()
{
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            CopyText(g_exception, sizeof g_exception, e.what());
        } catch (...) {
            CopyText(g_exception, sizeof g_exception, "(not a std::exception)");
        }
    }
    std::abort();
}

struct AltStack {
    std::unique_ptr<char[]> memory;
    ~AltStack()
    {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
};

} // namespace

void PrepareThreadForCrashReports()
{
    // One per thread; its destructor turns the alternate stack off before the memory is freed. A
    // second call on the same thread keeps the stack it has.
    thread_local AltStack stack;
    if (stack.memory)
        return;
    const size_t size = 64 * 1024;
    stack.memory = std::make_unique<char[]>(size);
    stack_t ss{};
    ss.ss_sp = stack.memory.get();
    ss.ss_size = size;
    sigaltstack(&ss, nullptr);
}

void InstallCrashHandler(const std::string& reportPrefix, bool reportFailure)
{
    CopyText(g_prefix, sizeof g_prefix, reportPrefix.c_str());
    g_reportFailure = reportFailure;
    // The first backtrace() loads the unwinder; do it now, not in a handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    PrepareThreadForCrashReports();
    // A repeated call only refreshes the prefix and failure flag; installing again would store our
    // own handlers in g_previous and lose the originals.
    if (g_installed)
        return;
    g_installed = true;
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(OnTerminate);
}

void UninstallCrashHandler()
{
    if (!g_installed)
        return;
    g_installed = false;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
}

} // namespace platform
