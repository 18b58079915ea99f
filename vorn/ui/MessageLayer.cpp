/*
 * Registers each MessagePort under a fresh integer handle in a map guarded by a mutex, and
 * delivers messages to ports as Qt events. PostMessage queues an event, which the port's event
 * override unwraps and hands to its handler. SendMessage calls the handler directly on the port's
 * own thread; from any other thread it blocks until the handler has run there.
 */
#include "MessageLayer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// Wraps a Message so that Qt's event queue owns it; if the event is destroyed without being
// delivered, the payload is freed along with it.
class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(Message message)
        : QEvent(MessagePort::EventType()), message_(std::move(message))
    {
    }
    Message& Get() { return message_; }
    const Message& Get() const { return message_; }

private:
    Message message_;
};

// Handles to ports. Posting holds the lock while it queues the event, and a
// port leaves the map under the same lock before it dies, so an event is
// never queued for a port that is already gone.
struct PortRegistry {
    std::mutex lock;
    std::unordered_map<HWND, MessagePort*> ports;
    // Counts up from kNoWindow, so the first port gets handle 1 and no registered port ever has
    // the handle kNoWindow.
    HWND lastHandle = kNoWindow;
};

std::atomic<HWND> mainWindow{kNoWindow};

PortRegistry& Registry()
{
    static PortRegistry registry;
    return registry;
}

} // namespace

QEvent::Type MessagePort::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MessagePort::MessagePort(QObject* window, MessageHandler handler)
    : QObject(window), handler_(std::move(handler))
{
    PortRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    // The handle is handed out and registered under one lock, so two ports built on different
    // threads cannot get the same handle.
    handle_ = ++registry.lastHandle;
    registry.ports.emplace(handle_, this);
}

MessagePort::~MessagePort()
{
    PortRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    registry.ports.erase(handle_);
}

bool MessagePort::event(QEvent* event)
{
    if (event->type() != EventType())
        return QObject::event(event);
    Deliver(static_cast<MessageEvent*>(event)->Get());
    return true;
}

LRESULT MessagePort::Deliver(Message& message)
{
    return handler_(message);
}

bool PostMessage(HWND window, unsigned int id, WPARAM wParam, LPARAM lParam,
                 std::unique_ptr<MessagePayload> payload)
{
    PortRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    auto found = registry.ports.find(window);
    if (found == registry.ports.end())
        return false;
    // The event is posted while the lock is held, so the destructor cannot erase and delete the
    // port between the lookup and the queuing.
    QCoreApplication::postEvent(found->second,
                                new MessageEvent({id, wParam, lParam, std::move(payload)}));
    return true;
}

LRESULT SendMessage(HWND window, unsigned int id, WPARAM wParam, LPARAM lParam)
{
    QPointer<MessagePort> port;
    {
        PortRegistry& registry = Registry();
        std::lock_guard guard(registry.lock);
        auto found = registry.ports.find(window);
        if (found == registry.ports.end())
            return 0;
        port = found->second;
    }
    Message message{id, wParam, lParam, nullptr};
    // On the port's own thread the handler runs directly, because a blocking queued call to its
    // own thread would deadlock.
    if (port->thread() == QThread::currentThread())
        return port->Deliver(message);
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        port,
        [&] {
            // The port may be destroyed after the lock is released; the QPointer then reads null
            // and the result stays 0.
            if (port)
                result = port->Deliver(message);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

bool IsWindow(HWND window)
{
    PortRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    return registry.ports.count(window) != 0;
}

const Message* PostedMessage(const QEvent* event)
{
    if (!event || event->type() != MessagePort::EventType())
        return nullptr;
    return &static_cast<const MessageEvent*>(event)->Get();
}

HWND MainWindowHandle()
{
    return mainWindow;
}

void SetMainWindowHandle(HWND window)
{
    mainWindow = window;
}
