/*
 * Counts WM_KEYWORDS_LOADED messages posted to the main frame's port by filtering every event of
 * the application, keyed by the lParam each carries, and separately counts those that name the
 * watched monitor while it is not running. It always returns false, so the frame still gets every
 * message.
 */
#include "KeywordLoads.h"

#include "Messages.h"
#include "VornChildFrame.h"

#include <QCoreApplication>

KeywordLoads::KeywordLoads(HWND mainFrame) : mainFrame_(mainFrame)
{
    QCoreApplication::instance()->installEventFilter(this);
}

KeywordLoads::~KeywordLoads()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

int KeywordLoads::Loads(const CVornChildFrame* monitor) const
{
    // A monitor that never reported gives 0.
    const auto found = loads_.find(LPARAM(monitor->Handle()));
    return found == loads_.end() ? 0 : found->second;
}

// The monitor's handle in lParam names it, also once it is gone.
bool KeywordLoads::eventFilter(QObject* receiver, QEvent* event)
{
    const Message* message = PostedMessage(event);
    const auto* port = dynamic_cast<const MessagePort*>(receiver);
    if (!message || message->id != WM_KEYWORDS_LOADED || !port || port->Handle() != mainFrame_)
        return false;
    ++loads_[message->lParam];
    // Once the watched monitor is destroyed, watched_ reads as null and no idle load is counted.
    if (watched_ && message->lParam == LPARAM(watched_->Handle()) && !watched_->IsRunning())
        ++idleLoads_;
    return false;
}
