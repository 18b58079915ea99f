#include "HelperProcess.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// The helper's answer pipe, both ends closed on every path. Close-on-exec:
// another thread's child must not hold the write end open.
class AnswerPipe {
public:
    AnswerPipe()
    {
        if (pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~AnswerPipe()
    {
        CloseWriteEnd();
        if (fds_[0] >= 0)
            close(fds_[0]);
    }
    AnswerPipe(const AnswerPipe&) = delete;
    AnswerPipe& operator=(const AnswerPipe&) = delete;

    bool Valid() const { return fds_[0] >= 0; }
    int ReadEnd() const { return fds_[0]; }
    int WriteEnd() const { return fds_[1]; }

    // Once only the helper holds the write end, its end is the pipe's end.
    void CloseWriteEnd()
    {
        if (fds_[1] >= 0)
            close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

bool SetLimit(pid_t pid, __rlimit_resource resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    // A helper already gone has answered, or will be found wanting.
    return prlimit(pid, resource, &limit, nullptr) == 0 || errno == ESRCH;
}

// Set right after the start: the helper is still loading its libraries
// then, and CPU time spent before counts all the same.
bool LimitHelper(pid_t pid, const HelperLimits& limits)
{
    const auto seconds = static_cast<rlim_t>(limits.processorTime.count());
    bool limited = SetLimit(pid, RLIMIT_CPU, seconds, seconds + 1) && SetLimit(pid, RLIMIT_CORE, 0, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    limited = limited && SetLimit(pid, RLIMIT_AS, limits.addressSpaceBytes, limits.addressSpaceBytes);
#endif
    return limited;
}

std::optional<std::string> Collect(int fd, Clock::time_point deadline, size_t maxBytes)
{
    std::string answer;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return answer;
        if (answer.size() + static_cast<size_t>(got) > maxBytes)
            return std::nullopt;
        answer.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace

std::optional<std::string> RunHelper(const std::string& program, const std::vector<std::string>& argv,
                                     const HelperLimits& limits)
{
    const Clock::time_point deadline = Clock::now() + limits.wallClock;
    AnswerPipe pipe;
    if (!pipe.Valid())
        return std::nullopt;
    platform::ChildProcess helper;
    platform::ChildProcess::Options options;
    options.passFd = pipe.WriteEnd();
    if (helper.Spawn(program, argv, options) != 0)
        return std::nullopt;
    pipe.CloseWriteEnd();
    std::optional<std::string> answer;
    if (LimitHelper(helper.Pid(), limits))
        answer = Collect(pipe.ReadEnd(), deadline, limits.answerBytes);
    // Done or over its limits: nothing more is wanted from it either way.
    helper.Terminate(std::chrono::milliseconds(0));
    return answer;
}
