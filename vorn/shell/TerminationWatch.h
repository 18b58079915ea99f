#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the program when SIGTERM, SIGHUP or SIGINT arrives. Given the
// program's own end, the signal takes the road of the user's exit: `end`
// begins it and calls its argument once it is over. Then the event loops
// end, modal ones included: exec() returns 128 + the signal's number and
// main() shuts down as after the main window closed, ending plink with the
// program. Without an end of its own the loops end at once. Another signal
// while the end runs adds nothing (the exit's deadline bounds it); the same
// one again ends the program at once: through the exit's deadline, which
// records why, once the application took repeats over, else by its default
// action.
class TerminationWatch : public QObject {
public:
    using ProgramEnd = std::function<void(std::function<void()> ended)>;

    explicit TerminationWatch(ProgramEnd end = {}, QObject* parent = nullptr);

    // 128 + the number of the first signal caught; 0 before one.
    int ExitStatus() const { return status_; }

private:
    void OnSignal();
    void EndLoops();

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    ProgramEnd end_;
    int status_ = 0;
};
