/*
 * Tests a child frame with a handle of its own, built over a MessageSink that stands in for the
 * main frame. Messages sent or posted to that handle reach the frame's WindowProc in order. A
 * selection change and the frame's own destruction are posted to the main frame with the frame's
 * handle as lParam.
 */
#include "MessageSink.h"
#include "Messages.h"
#include "VornChildFrame.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

// A frame that records the messages posted to its own handle and can tell
// that its selection changed.
class RecordingFrame : public CVornChildFrame {
public:
    using CVornChildFrame::CVornChildFrame;
    using CVornChildFrame::NotifySelectionChanged;

    // Ids in the order they reached WindowProc.
    std::vector<unsigned int> received;

protected:
    LRESULT WindowProc(Message& message) override
    {
        received.push_back(message.id);
        // A distinctive result, so the test can tell that SendMessage's answer came from this
        // handler.
        return 7;
    }
};

TEST(ChildFrame, OwnHandleReachesItsHandler)
{
    MessageSink main;
    auto* frame = new RecordingFrame(main.Handle(), WM_CATEGORY_FRAME_CLOSED, false);
    EXPECT_TRUE(IsWindow(frame->Handle()));
    EXPECT_NE(frame->Handle(), main.Handle());
    EXPECT_EQ(SendMessage(frame->Handle(), WM_ROWS_UPDATED), 7);
    EXPECT_TRUE(PostMessage(frame->Handle(), WM_LEVEL_SAVED));
    // The posted WM_LEVEL_SAVED is expected in `received` only after this call, next to the sent
    // message.
    main.Take();
    EXPECT_EQ(frame->received, (std::vector<unsigned int>{WM_ROWS_UPDATED, WM_LEVEL_SAVED}));
    delete frame;
}

TEST(ChildFrame, SelectionNoticeAndClosedMessageGoToTheMainFrame)
{
    MessageSink main;
    auto* frame = new RecordingFrame(main.Handle(), WM_CATEGORY_FRAME_CLOSED, false);
    const HWND handle = frame->Handle();
    // The frame's handle as it is expected in lParam of the messages the main frame gets.
    const auto self = LPARAM(handle);
    frame->NotifySelectionChanged();
    EXPECT_EQ(main.Take(), (std::vector<MessageSink::Record>{{WM_CHILD_SELECTION_CHANGED, 0, self}}));

    // After destruction the handle is no longer a window and posts to it fail, yet the closed
    // notice still names it.
    delete frame;
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, WM_ROWS_UPDATED));
    EXPECT_EQ(main.Take(), (std::vector<MessageSink::Record>{{WM_CATEGORY_FRAME_CLOSED, 0, self}}));
}

} // namespace
