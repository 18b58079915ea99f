// The inclusion commands while their window closes, its engine going on the
// closer thread: the sheet's rows, start, stop and export leave it alone.
// Also run under ThreadSanitizer, where a start that reached the window
// would be caught asking for the engine the closer lets go.
//
// Qt is not built with ThreadSanitizer, so the hand-over of a posted message
// inside its event queue is invisible to it. Every event here is delivered
// only after taking the message layer's registry lock, which the poster held
// while it queued the message: the order the queue really gives becomes
// visible, and an access outside that hand-over is still caught. The engine
// is held in its stop until the commands are done, and let go by a signal
// the sanitizer does not count as an order, so the closer's next steps stay
// concurrent with the commands, as they are when nothing holds the engine.
#include "CaptionBar.h"
#include "FileDialog.h"
#include "InclusionCommands.h"
#include "MessageBox.h"
#include "MessageSink.h"
#include "PumpUntil.h"
#include "ScriptedUrlEngine.h"
#include "SheetAnswer.h"
#include "StoreUrlManagerFram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class QueueHandOver final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        IsWindow(kNoWindow);  // see above
        return false;
    }
};

// Lets the script's held stops go once told, through a flag that orders
// nothing.
class UnorderedLetGo {
public:
    explicit UnorderedLetGo(ScriptedUrlEngine::Script& script)
        : thread_([this, &script] {
              while (!go_.load(std::memory_order_relaxed))
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              script.LetGo();
          })
    {
    }
    ~UnorderedLetGo()
    {
        Go();
        thread_.join();
    }
    void Go() { go_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> go_{false};
    std::thread thread_;
};

TEST(InclusionClosing, CommandsLeaveAClosingWindowAlone)
{
    QueueHandOver handOver;
    QCoreApplication::instance()->installEventFilter(&handOver);
    auto script = std::make_shared<ScriptedUrlEngine::Script>();
    MessageSink main;
    QWidget owner;
    CCaptionBar captionBar;
    InclusionCommands commands({&owner, captionBar});
    QPointer<CStoreUrlManagerFram> check =
        CStoreUrlManagerFram::Create(main.Handle(), [script] { return new ScriptedUrlEngine(script); });
    ASSERT_TRUE(check);
    commands.FramePointer() = check.data();
    check->SetRows({{0, "", "", "", "http://a.cn", "", ""}});
    ASSERT_EQ(commands.Frame(), check.data());

    // The engine takes its time to go, as one in the middle of a fetch does:
    // the window is still closing while the commands come.
    script->HoldStops(std::chrono::seconds(60));
    UnorderedLetGo letGo(*script);
    check->Shutdown();
    EXPECT_EQ(commands.Frame(), nullptr);
    MessageBoxRecorder boxes;
    FileDialogRecorder dialogs;
    {
        SheetAnswer answer([](CHighColorPropertySheet& sheet) { ConfirmUrls(sheet, L"http://b.cn\nhttp://c.cn"); });
        commands.OnCommand(InclusionCommands::kImport);
        EXPECT_EQ(answer.opened.size(), 1u);
    }
    for (unsigned int id : {InclusionCommands::kStart, InclusionCommands::kStop, InclusionCommands::kExport})
        commands.OnCommand(id);
    EXPECT_EQ(check->Model().Count(), 1);
    EXPECT_FALSE(check->IsRunning());
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_TRUE(boxes.Calls().empty());

    letGo.Go();
    ASSERT_TRUE(PumpUntil([&] { return check.isNull(); }));
    EXPECT_TRUE(script->released);
    EXPECT_EQ(script->runs, 0);
}

} // namespace
