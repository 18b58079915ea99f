#pragma once

#include "ThreadQueue.h"

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

// The window-message layer of the program: windows are reached through
// integer handles, messages are posted (queued on the user-interface thread),
// sent (a direct call) or posted to a worker thread's own queue.

using HWND = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr HWND kNoWindow = 0;

// Heap data handed over with a message. The message owns it: whoever takes it
// owns it from then on, and when nobody does it dies with the message, also
// when the message is never delivered.
class MessagePayload {
public:
    virtual ~MessagePayload() = default;
};

template <class T>
class OwnedPayload final : public MessagePayload {
public:
    explicit OwnedPayload(T value) : value_(std::move(value)) {}
    T& Value() { return value_; }

private:
    T value_;
};

template <class T>
std::unique_ptr<MessagePayload> MakePayload(T value)
{
    return std::make_unique<OwnedPayload<T>>(std::move(value));
}

struct Message {
    unsigned int id = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<MessagePayload> payload;

    // The payload when it holds a T, else null; the message keeps ownership.
    template <class T>
    T* Payload() const
    {
        auto* owned = dynamic_cast<OwnedPayload<T>*>(payload.get());
        return owned ? &owned->Value() : nullptr;
    }
};

using MessageHandler = std::function<LRESULT(Message&)>;

// The receiving end of a window: a small object owned by (a child of) the
// window, registered under a fresh handle while it lives. Messages posted to
// the handle after the window is gone are refused, and those still queued
// when it goes are destroyed with their payloads.
class MessagePort final : public QObject {
public:
    MessagePort(QObject* window, MessageHandler handler);
    ~MessagePort() override;

    HWND Handle() const { return handle_; }
    LRESULT Deliver(Message& message);

    // The QEvent type of every message; registered once with Qt, so it
    // never collides with Qt's own event numbers.
    static QEvent::Type EventType();

protected:
    bool event(QEvent* event) override;

private:
    HWND handle_;
    MessageHandler handler_;
};

// Queues the message for the window; false (payload freed) when the handle
// names no living window. Any thread may post.
bool PostMessage(HWND window, unsigned int id, WPARAM wParam = 0, LPARAM lParam = 0,
                 std::unique_ptr<MessagePayload> payload = nullptr);

// Runs the window's handler and returns its result; 0 when the handle names
// no living window. From another thread the caller waits for the handler.
LRESULT SendMessage(HWND window, unsigned int id, WPARAM wParam = 0, LPARAM lParam = 0);

// True while the handle names a living window.
bool IsWindow(HWND window);

// The message a posted event carries, null for any other event: for event
// filters that watch what reaches a window without handling it. The event's
// receiver is the window's MessagePort.
const Message* PostedMessage(const QEvent* event);

// The application's main window, for the windows that post to it without
// being given its handle.
HWND MainWindowHandle();
void SetMainWindowHandle(HWND window);

// Thread messages of the program's own long-lived threads.
using platform::PostThreadMessage;
inline constexpr unsigned int WM_QUIT = platform::kQuitMessage;
