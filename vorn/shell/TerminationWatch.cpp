#include "TerminationWatch.h"

#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <unistd.h>

TerminationWatch::TerminationWatch(ProgramEnd end, QObject* parent)
    : QObject(parent), fd_(platform::CatchTerminationSignals()), end_(std::move(end))
{
    if (fd_ < 0)
        return;  // the signals keep their default action
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatch::OnSignal);
}

void TerminationWatch::OnSignal()
{
    unsigned char sig = 0;
    if (read(fd_, &sig, 1) != 1 || status_ != 0)
        return;
    status_ = 128 + sig;
    if (!end_) {
        EndLoops();
        return;
    }
    end_([watch = QPointer<TerminationWatch>(this)] {
        if (watch)
            watch->EndLoops();
    });
}

void TerminationWatch::EndLoops()
{
    const int status = status_;
    // exit() ends the loops running now; one asked before the main loop has
    // started is forgotten, so the queued call ends the main loop then (or
    // any loop run later while this watch lives).
    QCoreApplication::exit(status);
    QMetaObject::invokeMethod(this, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}
