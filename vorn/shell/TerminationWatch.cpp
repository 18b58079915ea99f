#include "TerminationWatch.h"

#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent), fd_(platform::CatchTerminationSignals())
{
    if (fd_ < 0)
        return;  // the signals keep their default action
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatch::OnSignal);
}

void TerminationWatch::OnSignal()
{
    unsigned char sig = 0;
    if (read(fd_, &sig, 1) != 1)
        return;
    const int status = 128 + sig;
    // exit() ends the loops running now; one asked before the main loop has
    // started is forgotten, so the queued call ends the main loop then (or
    // any loop run later while this watch lives).
    QCoreApplication::exit(status);
    QMetaObject::invokeMethod(this, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}
