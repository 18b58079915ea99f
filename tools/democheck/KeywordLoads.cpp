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
    const auto found = loads_.find(ToLParam(monitor));
    return found == loads_.end() ? 0 : found->second;
}

// The monitor in lParam is only looked at when it is the watched one, which
// is known to live.
bool KeywordLoads::eventFilter(QObject* receiver, QEvent* event)
{
    const Message* message = PostedMessage(event);
    const auto* port = dynamic_cast<const MessagePort*>(receiver);
    if (!message || message->id != WM_KEYWORDS_LOADED || !port || port->Handle() != mainFrame_)
        return false;
    ++loads_[message->lParam];
    if (watched_ && message->lParam == ToLParam(watched_.data()) && !watched_->IsRunning())
        ++idleLoads_;
    return false;
}
