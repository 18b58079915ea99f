/*
 * Tests a message layer that gives Qt widgets handles and delivers posted and sent messages to a
 * handler. Each test builds a Receiver, whose MessagePort on its own widget records each message's
 * id and parameters and may take the payload out of it. A post is queued until the event loop is
 * pumped, while a send runs the handler before it returns, and from another thread it waits for
 * the widget's thread. The payload tests count Tracked instances to see that a payload is freed
 * exactly once: by the handler's new owner, after delivery, with the window, or when a post is
 * refused. The last two tests check that the layer's messages reach Qt only in its own event type
 * and that filters can read them.
 */
#include "MessageLayer.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts its living instances, so a test can see a payload freed once.
struct Tracked {
    // Inline and static, so no definition outside the class is needed, and one count is shared by
    // every test in the executable. Each test expects it to end at zero, so a payload leaked by
    // one test would also show in the tests after it.
    static inline std::atomic<int> alive{0};
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
    // Without copies the count changes only when an object is created or destroyed, and a Tracked
    // can change hands only through its unique_ptr.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
};

// alive rises by one here. It should fall back only when whoever ends up owning the unique_ptr
// lets it go: the message, the window or the handler's kept.
std::unique_ptr<MessagePayload> TrackedPayload()
{
    return MakePayload(std::make_unique<Tracked>());
}

// One delivered message as the handler saw it, kept by value so a test can check order and
// parameters after pumping.
struct Received {
    unsigned int id;
    WPARAM wParam;
    LPARAM lParam;
};

// A window for the tests: its port's handler appends each message to received and, when
// takePayload is set, moves a Tracked payload into kept, so the message no longer owns it. The
// handler returns 0, which is what SendMessage hands back to its caller.
class Receiver {
public:
    Receiver()
        : port_(new MessagePort(&widget_, [this](Message& message) {
              received.push_back({message.id, message.wParam, message.lParam});
              if (takePayload)
                  if (auto* tracked = message.Payload<std::unique_ptr<Tracked>>())
                      kept = std::move(*tracked);
              return LRESULT{0};
          }))
    {
    }
    // The handle that tests post and send to; it stays a window only while this Receiver lives, as
    // DeadHandleRefusesAndFreesThePayload checks.
    HWND Handle() const { return port_->Handle(); }

    std::vector<Received> received;
    // False leaves the payload inside the message, so the layer frees it once the handler returns.
    bool takePayload = false;
    // Holds a taken payload; resetting it is what brings Tracked::alive back to zero.
    std::unique_ptr<Tracked> kept;
    // Public so that a test can install an event filter on the very object that messages are
    // delivered to.
    QWidget widget_;

private:
    MessagePort* port_;
};

// sendPostedEvents delivers what is queued for this thread, and processEvents then handles
// whatever else is pending.
void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Five posts carrying i and -i; the third, for example, carries wParam 2 and lParam -2. Nothing
// arrives before Pump, and afterwards all five arrive in the order they were posted.
TEST(MessageLayer, PostedMessagesArriveInOrderWithTheirParameters)
{
    Receiver receiver;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PostMessage(receiver.Handle(), WM_LIST_SORT, WPARAM(i), LPARAM(-i)));
    EXPECT_TRUE(receiver.received.empty()) << "posting must not deliver at once";
    Pump();
    ASSERT_EQ(receiver.received.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(receiver.received[i].id, WM_LIST_SORT);
        EXPECT_EQ(receiver.received[i].wParam, WPARAM(i));
        EXPECT_EQ(receiver.received[i].lParam, LPARAM(-i));
    }
}

// While the message waits, the queue owns the payload, so the count is 1. The handler leaves it in
// place, so delivery must free it; a second free would take the count below zero.
TEST(MessageLayer, PayloadIsFreedOnceWhenTheHandlerLeavesIt)
{
    Receiver receiver;
    ASSERT_TRUE(PostMessage(receiver.Handle(), WM_CATEGORY_ADDED, 0, 0, TrackedPayload()));
    EXPECT_EQ(Tracked::alive, 1);
    Pump();
    EXPECT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(Tracked::alive, 0);
}

// The handler moves the payload into kept, so it outlives delivery and is freed only by reset.
TEST(MessageLayer, PayloadTakenByTheHandlerLivesWithItsNewOwner)
{
    Receiver receiver;
    receiver.takePayload = true;
    ASSERT_TRUE(PostMessage(receiver.Handle(), WM_DEPARTMENT_ADDED, 0, 0, TrackedPayload()));
    Pump();
    EXPECT_EQ(Tracked::alive, 1);
    receiver.kept.reset();
    EXPECT_EQ(Tracked::alive, 0);
}

// The Receiver is destroyed while its message is still queued. The payload must go at that moment,
// before any pump, and the later Pump must not free it again.
TEST(MessageLayer, PayloadOfAnUndeliveredMessageIsFreedWithTheWindow)
{
    auto receiver = std::make_unique<Receiver>();
    ASSERT_TRUE(PostMessage(receiver->Handle(), WM_SHOW_CAPTION_TEXT, 0, 0, TrackedPayload()));
    receiver.reset();
    EXPECT_EQ(Tracked::alive, 0);
    Pump();
    EXPECT_EQ(Tracked::alive, 0);
}

// Once the Receiver is gone, its handle is no longer a window. PostMessage refuses it and still
// frees the payload it was given, SendMessage gives 0, and kNoWindow is refused too.
TEST(MessageLayer, DeadHandleRefusesAndFreesThePayload)
{
    HWND handle;
    {
        Receiver receiver;
        handle = receiver.Handle();
        EXPECT_TRUE(IsWindow(handle));
    }
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, WM_LOGIN_RESULT, 2, 0, TrackedPayload()));
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(SendMessage(handle, WM_INIT_LAYOUT), 0);
    EXPECT_FALSE(PostMessage(kNoWindow, WM_LOGGED_IN));
}

// A destroyed window's handle is not given to a later window, so a stale handle cannot reach a
// different receiver.
TEST(MessageLayer, HandlesAreNeverReused)
{
    HWND first;
    {
        Receiver receiver;
        first = receiver.Handle();
    }
    Receiver second;
    EXPECT_NE(second.Handle(), first);
}

// On the window's own thread the handler runs inside SendMessage, so received already holds the
// message when the call returns.
TEST(MessageLayer, SentMessageRunsBeforeSendReturns)
{
    Receiver receiver;
    EXPECT_EQ(SendMessage(receiver.Handle(), WM_INIT_LAYOUT, 7, 8), 0);
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].id, WM_INIT_LAYOUT);
    EXPECT_EQ(receiver.received[0].wParam, 7u);
}

// The worker blocks in SendMessage until this thread, which owns the widget, runs the handler from
// processEvents. The loop pumps in slices of up to 10 ms until the message is recorded, and the
// join proves that the send then returned.
TEST(MessageLayer, SendFromAWorkerThreadWaitsForTheHandlerOnTheWindowsThread)
{
    Receiver receiver;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        SendMessage(receiver.Handle(), WM_LOGOUT_RESET);
        returned = true;
    });
    while (receiver.received.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(receiver.received[0].id, WM_LOGOUT_RESET);
}

// Four threads each post 200 messages, with the thread's index as wParam and a counter as lParam.
// Threads may interleave, but next[t] holds the lParam expected from thread t: thread 2's message
// with lParam 5 must come after its 4.
TEST(MessageLayer, MessagesPostedByManyThreadsAllArriveInEachSendersOrder)
{
    Receiver receiver;
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                PostMessage(receiver.Handle(), WM_ROWS_UPDATED, WPARAM(t), LPARAM(i));
        });
    for (auto& thread : threads)
        thread.join();
    Pump();
    ASSERT_EQ(receiver.received.size(), size_t(kThreads * kEach));
    std::vector<LPARAM> next(kThreads, 0);
    for (const Received& message : receiver.received)
        EXPECT_EQ(message.lParam, next[message.wParam]++);
}

// The dialog-private ids 100-103 equal some of Qt's own event numbers; they
// must reach the handler and nothing else.
TEST(MessageLayer, DialogIdsDoNotReachQtAsEvents)
{
    // Records the type of every event that reaches the widget and returns false, so no event is
    // swallowed.
    class EventLog : public QObject {
    public:
        std::vector<int> types;
        bool eventFilter(QObject*, QEvent* event) override
        {
            types.push_back(event->type());
            return false;
        }
    } log;
    Receiver receiver;
    receiver.widget_.installEventFilter(&log);
    for (unsigned int id : {WM_DLG_RESULT, WM_DLG_RESULT2, WM_DLG_RESULT3, WM_DLG_RESULT4})
        ASSERT_TRUE(PostMessage(receiver.Handle(), id, 1));
    Pump();
    ASSERT_EQ(receiver.received.size(), 4u);
    EXPECT_EQ(receiver.received[3].id, WM_DLG_RESULT4);
    for (int type : log.types)
        EXPECT_FALSE(type >= 100 && type <= 103) << "Qt saw event type " << type;
    // The layer's own event type lies above QEvent::User, apart from Qt's built-in numbers.
    EXPECT_GT(int(MessagePort::EventType()), int(QEvent::User));
}

// An application-wide filter sees what is posted to a window, and nothing
// else reads as a message.
TEST(MessageLayer, FiltersReadThePostedMessage)
{
    // An application-wide filter: PostedMessage gives the Message inside a layer event and null
    // for any other event, so the plain QEvent::User event posted next to the message must not be
    // recorded.
    class Watch : public QObject {
    public:
        std::vector<Received> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (const Message* message = PostedMessage(event))
                seen.push_back({message->id, message->wParam, message->lParam});
            return false;
        }
    } watch;
    Receiver receiver;
    QCoreApplication::instance()->installEventFilter(&watch);
    ASSERT_TRUE(PostMessage(receiver.Handle(), WM_KEYWORDS_LOADED, 6, 42));
    QCoreApplication::postEvent(&receiver.widget_, new QEvent(QEvent::User));
    Pump();
    QCoreApplication::instance()->removeEventFilter(&watch);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].id, WM_KEYWORDS_LOADED);
    EXPECT_EQ(watch.seen[0].wParam, 6u);
    EXPECT_EQ(watch.seen[0].lParam, 42);
    EXPECT_EQ(receiver.received.size(), 1u);
    // A null event gives a null message rather than a crash.
    EXPECT_EQ(PostedMessage(nullptr), nullptr);
}

} // namespace
