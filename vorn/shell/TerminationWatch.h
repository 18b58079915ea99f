#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loops when SIGTERM, SIGHUP or SIGINT arrives, modal ones
// included: exec() returns 128 + the signal's number and main() shuts down
// as after the main window closed, ending plink with the program.
class TerminationWatch : public QObject {
public:
    explicit TerminationWatch(QObject* parent = nullptr);

private:
    void OnSignal();

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
};
