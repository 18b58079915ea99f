#pragma once

#include "CategoryModel.h"
#include "FrameWrites.h"
#include "LineChange.h"
#include "MessageLayer.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CChildFrame;
class CSetScore;
class ChildTemplates;
class CVornChildFrame;
class QMdiArea;
class QWidget;
class SerialWorker;
struct FrameSession;

// The main frame's categories, keywords and queries: the category tree of
// the current project, the keyword monitor open for each category, and the
// commands of the ribbon and the tree menu that act on them. Database work
// runs on the frame's worker with its inputs as values and comes back as
// messages tagged with the session generation (lParam); only the handlers
// here change the model, and only after the database took the change: a
// write it refused is told, and the tree, the lists and the session's
// settings stay as the database has them.
class CategoryCommands {
public:
    // What the frame lends: the window that owns boxes and dialogs, the
    // handle the worker answers, the child-window area and factories, the
    // shared session, the database worker and what posts its writes.
    struct Host {
        QWidget* owner;
        HWND frame;
        QMdiArea* mdiArea;
        const ChildTemplates& templates;
        FrameSession& session;
        SerialWorker& worker;
        FrameWrites& writes;
        // Runs a project command of the tree menu (32787-32789).
        std::function<void(unsigned int id)> projectCommand;
    };

    CategoryCommands(Host host, CMyMFCShellTreeCtrl& tree);
    ~CategoryCommands();

    CategoryModel& Model() { return model_; }
    const CategoryModel& Model() const { return model_; }

    // The session's categories arrived: the tree is built and expanded.
    void Build(const std::vector<CategoryInfo>& categories);
    // The model and the tree are emptied and every monitor shut down.
    void Clear();
    // The same at the session's end, which also forgets the choices made.
    void Reset();

    HTREEITEM CurrentItem() const { return currentItem_; }
    // A monitor came to the front: its category is the current one.
    void SetCurrentItem(HTREEITEM item);

    void AddMonitor(HTREEITEM category, CVornChildFrame* monitor);
    CVornChildFrame* MonitorOf(HTREEITEM category) const;
    HTREEITEM ItemOf(const CVornChildFrame* monitor) const;
    bool IsMonitor(const CVornChildFrame* frame) const { return ItemOf(frame) != kNoTreeItem; }
    // Every monitor, open or going.
    std::vector<CVornChildFrame*> Monitors() const;
    void ShutdownMonitors();

    // A tree item was chosen: its monitor comes to the front or opens.
    void OnSelected(HTREEITEM item);
    // The ribbon's 31111-31117 and every command of the tree menu.
    void OnCommand(unsigned int id);
    void OnFingerprints();
    void OnGroupUrls();
    // The current category's query; its monitor opens first when it is closed.
    void OnStartQuery();
    void OnStopQuery();
    // 31211 copy, 31212 delete, 31213 select all, on the given window when
    // it is one of the monitors.
    void OnListCommand(unsigned int id, CVornChildFrame* active);
    void OnScoring();
    // The word count of the item's category, read on the worker.
    void RecountCategory(HTREEITEM item);

    // Handles the messages of this group; false for any other.
    bool OnMessage(Message& message);

private:
    void Dispatch(unsigned int id, HTREEITEM item);
    void NewCategory(HTREEITEM item);
    void RenameCategory(HTREEITEM item);
    void DeleteCategory(HTREEITEM item);
    void ClearKeywords(HTREEITEM item);
    void ImportKeywords(HTREEITEM item);
    void ExportKeywords(HTREEITEM item);

    CVornChildFrame* OpenCategoryFrame(const std::wstring& name);
    void StartQuery(HTREEITEM item, CChildFrame& monitor);
    void OnKeywordsLoaded(HWND monitor);
    HTREEITEM ItemOf(HWND monitor) const;
    CChildFrame* KeywordMonitor(HTREEITEM item) const;
    // Whether a query runs in a monitor of the item or of any item below it.
    bool QueryRunsIn(HTREEITEM item) const;
    // Tells the user when the item is the project's top item or no
    // category at all; true when it is a category.
    bool RequireCategory(HTREEITEM item) const;
    bool Confirm(const wchar_t* question) const;
    const CategoryInfo* AgreedRemoval(HTREEITEM item, const wchar_t* question) const;
    // Whether a delete or clear of the item's keywords has not answered yet:
    // its monitor's rows still hold what it removes.
    bool KeywordRemovalPending(HTREEITEM item, const CChildFrame& monitor) const;
    void Tell(const wchar_t* text, const wchar_t* caption = L"") const;
    // The category's name as the user sees it; empty for no category.
    std::wstring NameOf(HTREEITEM item) const;
    // Runs a database read for this session; its answer is tagged with the
    // session's generation.
    void Run(std::function<void(HWND frame, LPARAM generation)> task);
    // Posts a write of this session under its name; its answer (`message`,
    // wParam `item`) carries the session's generation. The write goes under
    // the item's category, or under the project without one.
    void RunWrite(std::wstring name, unsigned int message, HTREEITEM item, FrameWrites::Write write);
    // Logs, on the worker, the lines of the named list write that another
    // write had changed too, and those the user took out that were gone;
    // gives back the latter's line for a box (empty for none). `names`
    // names fingerprint positions.
    std::function<std::wstring(const StoredList&)> ListNote(const std::wstring& write,
                                                            std::vector<std::string> names = {}) const;
    // That category or project as the user knows it: 分类“种植牙”.
    std::wstring ParentName(HTREEITEM item) const;
    // After a category went with its branch: their monitors (`leaving`) shut
    // down, and the window the tree now shows comes to the front, or,
    // without one, the one used last before them.
    void BringForwardAfterDelete(const std::vector<QPointer<CVornChildFrame>>& leaving);

    void OnCategoryAdded(Message& message);
    void OnCategoryRenamed(Message& message);
    void OnCategoryDeleted(Message& message);
    void OnKeywordsCleared(Message& message);
    void OnKeywordsImported(Message& message);
    void OnFingerprintsSaved(Message& message);
    void OnGroupUrlsSaved(Message& message);
    void OnCategoryCounted(Message& message);
    void OnMonitorClosed(HWND monitor);

    Host host_;
    CMyMFCShellTreeCtrl& tree_;
    CategoryModel model_;
    std::map<HTREEITEM, QPointer<CVornChildFrame>> monitors_;
    QPointer<CVornChildFrame> currentMonitor_;
    HTREEITEM currentItem_ = kNoTreeItem;
    // The monitor whose query starts once its keywords are in.
    HWND startWhenLoaded_ = kNoWindow;
    // The items whose keywords a clear is removing, until it answers.
    std::set<HTREEITEM> clearing_;
    // Whether 360 Search is asked too, as last chosen in the fingerprint
    // dialog and saved with its selection.
    bool use360_ = false;
    // False while a command runs its dialogs: one arriving meanwhile (not
    // from the user: the main window is disabled) is dropped. Only the
    // dispatch sets it back, so no answer coming in meanwhile reopens it.
    bool ready_ = true;
    // The scoring dialog keeps its rule and score between openings.
    std::unique_ptr<CSetScore> scoring_;
};
