#include "CategoryCommands.h"

#include "AppTitle.h"
#include "CategoryEditDlg.h"
#include "ChildFrame.h"
#include "ChildTemplates.h"
#include "CodePage.h"
#include "DBConnection.h"
#include "DBSession.h"
#include "FingerPrtManager.h"
#include "FingerprintSelection.h"
#include "FrameSession.h"
#include "GroupUrlEditDlg.h"
#include "MessageBox.h"
#include "Messages.h"
#include "MySql.h"
#include "Session.h"
#include "SerialWorker.h"
#include "SetScore.h"
#include "SkinListCtrl.h"
#include "TextPieces.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {

constexpr wchar_t kQueryRuns[] = L"正在查询关键词，请稍候！";
// What a command that needs a category says without one.
constexpr wchar_t kChooseCategory[] = L"请选择分类！";
// The caption of the query's and the scoring's prompts.
constexpr wchar_t kPromptCaption[] = L" 提示";
constexpr wchar_t kRemovalPending[] = L"上一操作尚未完成，请稍后再试。";
// Why a write of a category the database answered did not go through.
constexpr wchar_t kCategoryGone[] = L"该分类已不存在";

bool IsProjectCommand(unsigned int id)
{
    return id >= 32787 && id <= 32789;
}

std::string ToAnsi(const QString& text)
{
    return codepage::WideToAnsi(text.toStdWString());
}

// What a fingerprint save brings back: the selection as stored, and the 360
// choice made with it.
struct SavedFingerprints {
    std::string selection;
    bool use360;
    std::wstring unmatched;  // ListNote's line, for a box
};

// What a keyword or group-URL save brings back: the list as stored (group
// URLs), and ListNote's line about the lines it could not take out.
struct SavedList {
    std::string text;
    std::wstring unmatched;
};

} // namespace

CategoryCommands::CategoryCommands(Host host, CMyMFCShellTreeCtrl& tree)
    : host_(std::move(host)), tree_(tree), model_(tree)
{
}

CategoryCommands::~CategoryCommands() = default;

void CategoryCommands::Build(const std::vector<CategoryInfo>& categories)
{
    model_.Build(categories);
    tree_.ExpandAll(kNoTreeItem, true);
}

void CategoryCommands::Clear()
{
    ShutdownMonitors();
    model_.Clear();
    currentItem_ = kNoTreeItem;
    startWhenLoaded_ = kNoWindow;
    clearing_.clear();
}

void CategoryCommands::Reset()
{
    Clear();
    use360_ = false;
}

void CategoryCommands::SetCurrentItem(HTREEITEM item)
{
    currentItem_ = item;
    if (CVornChildFrame* monitor = MonitorOf(item))
        currentMonitor_ = monitor;
}

// ---- monitors ----

void CategoryCommands::AddMonitor(HTREEITEM category, CVornChildFrame* monitor)
{
    monitors_[category] = monitor;
}

CVornChildFrame* CategoryCommands::MonitorOf(HTREEITEM category) const
{
    auto found = monitors_.find(category);
    if (found == monitors_.end())
        return nullptr;
    // A monitor on its way out (closed, its threads still ending) is its
    // category's no more: picking the category again opens a new one.
    auto* keywords = dynamic_cast<CChildFrame*>(found->second.data());
    return keywords && keywords->IsShuttingDown() ? nullptr : found->second.data();
}

CChildFrame* CategoryCommands::KeywordMonitor(HTREEITEM item) const
{
    return dynamic_cast<CChildFrame*>(MonitorOf(item));
}

HTREEITEM CategoryCommands::ItemOf(const CVornChildFrame* monitor) const
{
    return monitor ? ItemOf(monitor->Handle()) : kNoTreeItem;
}

HTREEITEM CategoryCommands::ItemOf(HWND monitor) const
{
    for (const auto& [item, open] : monitors_)
        if (open && open->Handle() == monitor)
            return item;
    return kNoTreeItem;
}

std::vector<CVornChildFrame*> CategoryCommands::Monitors() const
{
    std::vector<CVornChildFrame*> open;
    for (const auto& [item, monitor] : monitors_)
        if (monitor)
            open.push_back(monitor);
    return open;
}

void CategoryCommands::ShutdownMonitors()
{
    for (CVornChildFrame* monitor : Monitors())
        monitor->Shutdown();
    monitors_.clear();
    currentMonitor_.clear();
}

bool CategoryCommands::QueryRunsIn(HTREEITEM item) const
{
    if (const CVornChildFrame* monitor = MonitorOf(item); monitor && monitor->IsRunning())
        return true;
    for (HTREEITEM child : tree_.GetChildItems(item))
        if (QueryRunsIn(child))
            return true;
    return false;
}

// ---- selection ----

void CategoryCommands::OnSelected(HTREEITEM item)
{
    if (item == kNoTreeItem)
        return;
    currentItem_ = item;
    if (tree_.GetParentItem(item) == kNoTreeItem)
        return;
    if (CVornChildFrame* monitor = MonitorOf(item)) {
        host_.mdiArea->setActiveSubWindow(monitor);
        currentMonitor_ = monitor;
        return;
    }
    monitors_.erase(item);  // an entry whose window has gone counts as none
    const CategoryInfo* category = model_.Find(item);
    const std::wstring name = category ? codepage::AnsiToWide(category->categoryname) : std::wstring();
    CVornChildFrame* monitor = OpenCategoryFrame(name);
    if (!monitor)
        return;
    monitors_[item] = monitor;
    if (auto* keywords = dynamic_cast<CChildFrame*>(monitor); keywords && category)
        keywords->SetCategoryId(category->categoryid);
    PostMessage(monitor->Handle(), WM_RELOAD_KEYWORDS);
}

CVornChildFrame* CategoryCommands::OpenCategoryFrame(const std::wstring& name)
{
    CVornChildFrame* monitor = host_.templates.Create(ChildKind::KeywordMonitor, host_.frame);
    if (!monitor)
        return nullptr;
    host_.mdiArea->addSubWindow(monitor);
    if (auto* keywords = dynamic_cast<CChildFrame*>(monitor))
        keywords->SetCategoryName(name);
    else
        monitor->SetFrameTitle(QString::fromStdWString(name));
    currentMonitor_ = monitor;
    monitor->show();
    host_.mdiArea->setActiveSubWindow(monitor);
    return monitor;
}

// ---- the command queue ----

void CategoryCommands::OnCommand(unsigned int id)
{
    const HTREEITEM item = currentItem_;
    if (!host_.session.signedIn) {
        Tell(L"请确认账户信息后账号！");
        return;
    }
    if (model_.RootItem() != kNoTreeItem) {
        if (!IsProjectCommand(id) && (item == kNoTreeItem || !model_.Find(item)))
            return;
    } else {
        Tell(L"没有可用项目列表，请联系管理员！");
    }
    if (!ready_)
        return;
    ready_ = false;
    Dispatch(id, item);
    ready_ = true;
}

void CategoryCommands::Dispatch(unsigned int id, HTREEITEM item)
{
    switch (id) {
    case 31111: NewCategory(item); break;
    case 31112: RenameCategory(item); break;
    case 31114: DeleteCategory(item); break;
    case 31115: ImportKeywords(item); break;
    case 31116: ClearKeywords(item); break;
    case 31117: ExportKeywords(item); break;
    default:
        if (IsProjectCommand(id))
            host_.projectCommand(id);
        break;  // 31113, moving a category, does nothing
    }
}

bool CategoryCommands::RequireCategory(HTREEITEM item) const
{
    if (model_.IsCategoryItem(item))
        return true;
    Tell(kChooseCategory);
    return false;
}

bool CategoryCommands::Confirm(const wchar_t* question) const
{
    return ShowMessageBox(host_.owner, question, kAppTitle, MB_YESNO) == IDYES;
}

void CategoryCommands::Tell(const wchar_t* text, const wchar_t* caption) const
{
    ShowMessageBox(host_.owner, text, *caption ? caption : kAppTitle);
}

std::wstring CategoryCommands::NameOf(HTREEITEM item) const
{
    const CategoryInfo* category = model_.Find(item);
    return category ? codepage::AnsiToWide(category->categoryname) : std::wstring();
}

void CategoryCommands::Run(std::function<void(HWND frame, LPARAM generation)> task)
{
    host_.worker.Post([task = std::move(task), frame = host_.frame, generation = LPARAM(host_.session.generation)] {
        try {
            task(frame, generation);
        } catch (...) {
            // A read that failed leaves what the tree shows.
        }
    });
}

void CategoryCommands::RunWrite(std::wstring name, unsigned int message, HTREEITEM item, FrameWrites::Write write)
{
    host_.writes.Run(std::move(name), {message, WPARAM(item), host_.session.generation}, std::move(write),
                     ParentName(item));
}

std::wstring CategoryCommands::ParentName(HTREEITEM item) const
{
    if (model_.IsCategoryItem(item))
        return L"分类" + Quoted(NameOf(item));
    return L"项目" + Quoted(NameOf(model_.RootItem()));
}

// The log's lines for a list write that met another write's changes: lines
// whose count the other had changed too are stored as the user left them;
// lines the user took out that were no longer stored are named, and that
// line comes back for a box. Fingerprint positions are named by their names.
std::function<std::wstring(const StoredList&)> CategoryCommands::ListNote(const std::wstring& write,
                                                                         std::vector<std::string> names) const
{
    return [note = host_.writes.Notes(), write, names = std::move(names)](const StoredList& stored) {
        const auto named = [&](const std::vector<std::string>& lines) {
            std::wstring text;
            for (const std::string& line : lines) {
                const std::vector<std::string> name = SelectedNames(line, names);
                text += (text.empty() ? L"“" : L"、“") + codepage::AnsiToWide(name.empty() ? line : name.front()) +
                        L"”";
            }
            return text;
        };
        if (!stored.overridden.empty())
            note(codepage::WideToAnsi(write + L"：" + named(stored.overridden) +
                                      L"在此期间也被他人改过，已按您的修改保存"));
        if (stored.unmatched.empty())
            return std::wstring();
        const std::wstring unmatched =
            write + L"：" + named(stored.unmatched) + L"已不在数据库中（已被他人删除或修改），无法删除";
        note(codepage::WideToAnsi(unmatched));
        return unmatched;
    };
}

// ---- the commands ----

void CategoryCommands::NewCategory(HTREEITEM item)
{
    CCategoryEditDlg dialog(host_.owner);
    dialog.SetInitialName(QString());
    dialog.SetCaption(QStringLiteral("新建"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const HTREEITEM parent = item != kNoTreeItem ? item : model_.RootItem();
    if (parent == kNoTreeItem) {
        Tell(L"没有可用工程");
        return;
    }
    const CategoryInfo* parentCategory = model_.Find(parent);
    if (!parentCategory)
        return;
    RunWrite(L"新建分类" + Quoted(dialog.GetName().toStdWString()), WM_CATEGORY_ADDED, parent,
             [name = ToAnsi(dialog.GetName()), parentId = parentCategory->categoryid,
              projectId = GetCurrentProjectId()] {
                 const int id = CDBSession().insertCategory(projectId, name.c_str(), parentId);
                 FrameWrites::Require(id != -1, L"数据库未给出新分类的编号");
                 CategoryInfo category{};
                 category.categoryid = id;
                 category.parentid = parentId;
                 category.ismenu = true;
                 CopyToField(category.categoryname, name);
                 return MakePayload(category);
             });
}

void CategoryCommands::RenameCategory(HTREEITEM item)
{
    if (!RequireCategory(item))
        return;
    CCategoryEditDlg dialog(host_.owner);
    dialog.SetInitialName(QString::fromStdWString(codepage::AnsiToWide(model_.Find(item)->categoryname)));
    dialog.SetCaption(QStringLiteral("编辑"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CategoryInfo* category = model_.Find(item);
    if (!category)
        return;
    RunWrite(L"将分类" + Quoted(NameOf(item)) + L"改名为" + Quoted(dialog.GetName().toStdWString()),
             WM_CATEGORY_RENAMED, item,
             [name = ToAnsi(dialog.GetName()), id = category->categoryid, projectId = GetCurrentProjectId()] {
                 FrameWrites::Require(CDBSession().renameCategory(projectId, id, name.c_str()), kCategoryGone);
                 return MakePayload(name);
             });
}

// The category whose keywords are to go, once the user agreed; null when
// it is no category, a query runs in it or the user said no.
const CategoryInfo* CategoryCommands::AgreedRemoval(HTREEITEM item, const wchar_t* question) const
{
    if (!RequireCategory(item))
        return nullptr;
    if (QueryRunsIn(item)) {
        Tell(kQueryRuns);
        return nullptr;
    }
    return Confirm(question) ? model_.Find(item) : nullptr;
}

void CategoryCommands::DeleteCategory(HTREEITEM item)
{
    const CategoryInfo* category = AgreedRemoval(item, L"是否要删除所选分类？");
    if (!category)
        return;
    RunWrite(L"删除分类" + Quoted(NameOf(item)), WM_CATEGORY_DELETED, item,
             [id = category->categoryid, projectId = GetCurrentProjectId()] {
                 FrameWrites::Require(CDBSession().deleteCategory(projectId, id), FrameWrites::kNotDone);
                 return nullptr;
             });
}

// Until the clear answers, the monitor's rows still hold the keywords it
// removes: an import meanwhile would store them again.
void CategoryCommands::ClearKeywords(HTREEITEM item)
{
    const CategoryInfo* category = AgreedRemoval(item, L"是否要清空选中分类关键词？");
    if (!category)
        return;
    clearing_.insert(item);
    RunWrite(L"清空分类" + Quoted(NameOf(item)) + L"的关键词", WM_CATEGORY_KEYWORDS_CLEARED, item,
             [id = category->categoryid] {
                 FrameWrites::Require(CDBConnection().deleteCategoryKeywords(id), FrameWrites::kNotDone);
                 return nullptr;
             });
}

bool CategoryCommands::KeywordRemovalPending(HTREEITEM item, const CChildFrame& monitor) const
{
    return clearing_.count(item) != 0 || monitor.IsDeleting();
}

// The user edits the category's whole keyword list; on OK the lines added
// and removed go to the database, which applies them to what it holds then.
void CategoryCommands::ImportKeywords(HTREEITEM item)
{
    CChildFrame* monitor = KeywordMonitor(item);
    if (!monitor || !model_.Find(item))
        return;
    if (monitor->IsRunning()) {
        Tell(kQueryRuns);
        return;
    }
    if (!monitor->HasLoaded())
        return;  // its list is still on its way: the dialog would start empty
    if (KeywordRemovalPending(item, *monitor)) {
        Tell(kRemovalPending);
        return;
    }
    CGroupUrlEditDlg dialog(host_.owner);
    dialog.SetTitle(CGroupUrlEditDlg::kKeywordTitle);
    dialog.SetText(monitor->GetKeywordText());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CategoryInfo* category = model_.Find(item);
    if (!category)
        return;
    const std::wstring name = L"导入分类" + Quoted(NameOf(item)) + L"的关键词";
    RunWrite(name, WM_KEYWORDS_IMPORTED, item,
             [change = dialog.GetChange(), id = category->categoryid, note = ListNote(name)] {
                 StoredList outcome;
                 FrameWrites::Require(CDBConnection().changeCategoryKeywords(id, change, outcome),
                                      FrameWrites::kNotDone);
                 return MakePayload(SavedList{{}, note(outcome)});
             });
}

void CategoryCommands::ExportKeywords(HTREEITEM item)
{
    if (item == kNoTreeItem) {
        Tell(kChooseCategory);
        return;
    }
    if (CChildFrame* monitor = KeywordMonitor(item))
        monitor->ExportKeywords();
}

void CategoryCommands::OnFingerprints()
{
    if (!RequireCategory(currentItem_))
        return;
    const HTREEITEM item = currentItem_;
    CFingerPrtManager dialog(host_.frame, host_.owner);
    dialog.SetFingerprintIds(model_.Find(item)->arrfingerprint);
    dialog.SetUse360(use360_);
    if (dialog.exec() != CFingerPrtManager::kSaved)
        return;
    const CategoryInfo* category = model_.Find(item);
    if (!category)
        return;
    // The category takes the selection, and the session the 360 choice, once
    // the database holds it: a query never looks for fingerprints the stored
    // category does not name.
    const std::wstring name = L"保存分类" + Quoted(NameOf(item)) + L"的信息指纹";
    RunWrite(name, WM_CATEGORY_FINGERPRINTS_SAVED, item,
             [id = category->categoryid, change = dialog.GetChange(), use360 = dialog.GetUse360() != 0,
              note = ListNote(name, host_.session.fingerprintNames)] {
                 StoredList stored;
                 FrameWrites::Require(CDBSession().changeCategoryFingerprints(id, change, stored), kCategoryGone);
                 std::wstring unmatched = note(stored);
                 return MakePayload(SavedFingerprints{std::move(stored.text), use360, std::move(unmatched)});
             });
}

void CategoryCommands::OnGroupUrls()
{
    if (model_.RootItem() == kNoTreeItem) {
        Tell(L"没有可操作的项目");
        return;
    }
    const int projectId = GetCurrentProjectId();
    CGroupUrlEditDlg dialog(host_.owner);
    dialog.SetTitle(CGroupUrlEditDlg::kGroupUrlTitle);
    // The URLs shown are the project's of the start: after a switch
    // meanwhile they belong to no project shown.
    if (dialog.exec() != QDialog::Accepted || GetCurrentProjectId() != projectId)
        return;
    // The session's URLs follow once the database holds them.
    const std::wstring name = L"保存项目" + Quoted(NameOf(model_.RootItem())) + L"的集团网址";
    RunWrite(name, WM_GROUP_URLS_SAVED, kNoTreeItem,
             [change = dialog.GetChange(), projectId, note = ListNote(name)] {
                 StoredList stored;
                 FrameWrites::Require(CDBConnection().changeGroupUrl(projectId, change, stored),
                                      FrameWrites::kProjectGone);
                 std::wstring unmatched = note(stored);
                 return MakePayload(SavedList{std::move(stored.text), std::move(unmatched)});
             });
}

// ---- queries ----

// The current category's query: without its monitor open, the monitor
// opens and the query starts once its keywords are in.
void CategoryCommands::OnStartQuery()
{
    const HTREEITEM item = currentItem_;
    if (!RequireCategory(item))
        return;
    CChildFrame* monitor = KeywordMonitor(item);
    if (!monitor) {
        OnSelected(item);
        monitor = KeywordMonitor(item);
    }
    if (!monitor)
        return;
    if (!monitor->HasLoaded()) {
        startWhenLoaded_ = monitor->Handle();
        return;
    }
    StartQuery(item, *monitor);
}

// A monitor's keywords are in: the query asked for before starts now, when
// the monitor is still its category's and the list came.
void CategoryCommands::OnKeywordsLoaded(HWND monitor)
{
    if (monitor == kNoWindow || monitor != startWhenLoaded_)
        return;
    startWhenLoaded_ = kNoWindow;
    const HTREEITEM item = ItemOf(monitor);
    CChildFrame* keywords = KeywordMonitor(item);
    if (keywords && keywords->HasLoaded() && !keywords->IsRunning())
        StartQuery(item, *keywords);
}

void CategoryCommands::StartQuery(HTREEITEM item, CChildFrame& monitor)
{
    const CategoryInfo* category = model_.Find(item);
    const std::vector<std::string> fingerprints =
        category ? SelectedNames(category->arrfingerprint, host_.session.fingerprintNames)
                 : std::vector<std::string>();
    monitor.SetGroupUrls(host_.session.groupUrls);
    monitor.SetFingerprintList(fingerprints, use360_);
    monitor.SetRunning(true);
    monitor.StartQuery();
}

void CategoryCommands::OnStopQuery()
{
    if (CChildFrame* monitor = KeywordMonitor(currentItem_))
        monitor->StopQuery();
}

void CategoryCommands::OnListCommand(unsigned int id, CVornChildFrame* active)
{
    if (id == 31213) {
        if (auto* monitor = dynamic_cast<CChildFrame*>(active); monitor && IsMonitor(monitor))
            monitor->List()->SelectAllRows();
        return;
    }
    QPointer<CChildFrame> monitor = dynamic_cast<CChildFrame*>(currentMonitor_.data());
    if (!monitor)
        return;
    if (id == 31211) {
        monitor->CopySelectedKeywords();
        return;
    }
    if (id != 31212)
        return;
    // While the question is up, the monitor may close or its category go:
    // only the same monitor, still its category's, deletes.
    const HTREEITEM item = ItemOf(monitor);
    if (Confirm(L"是否要删除选中关键词？") && monitor && KeywordMonitor(item) == monitor)
        monitor->DeleteSelected();
}

void CategoryCommands::OnScoring()
{
    if (currentItem_ == kNoTreeItem) {
        Tell(kChooseCategory, kPromptCaption);
        return;
    }
    std::vector<KeywordRow> keywords;
    if (monitors_.count(currentItem_)) {
        CChildFrame* monitor = KeywordMonitor(currentItem_);
        if (!monitor)
            return;
        keywords = monitor->GetKeywordList();
    }
    if (keywords.empty()) {
        Tell(L"请添加关键词！", kPromptCaption);
        return;
    }
    if (!scoring_)
        scoring_ = std::make_unique<CSetScore>(host_.writes, host_.owner);
    const CategoryInfo* category = model_.Find(currentItem_);
    scoring_->SetOwner({host_.session.signIn, GetSessionGroupId(), host_.session.user.userid,
                        category ? category->categoryid : 0});
    scoring_->SetKeywordList(keywords);
    scoring_->SetAdministrator(host_.session.administrator);
    scoring_->exec();
}

void CategoryCommands::RecountCategory(HTREEITEM item)
{
    if (!model_.IsCategoryItem(item))
        return;
    Run([id = model_.Find(item)->categoryid, item](HWND frame, LPARAM generation) {
        int count = -1;
        if (CDBConnection().getKeywordCounts(&id, 1, &count) && count >= 0)
            PostMessage(frame, WM_CATEGORY_COUNTED, WPARAM(item), generation, MakePayload(count));
    });
}

// ---- answers ----

bool CategoryCommands::OnMessage(Message& message)
{
    // The answers of the worker; an answer for an earlier session or
    // project is dropped.
    using Handler = void (CategoryCommands::*)(Message&);
    static constexpr std::pair<unsigned int, Handler> kAnswers[] = {
        {WM_CATEGORY_ADDED, &CategoryCommands::OnCategoryAdded},
        {WM_CATEGORY_RENAMED, &CategoryCommands::OnCategoryRenamed},
        {WM_CATEGORY_DELETED, &CategoryCommands::OnCategoryDeleted},
        {WM_CATEGORY_KEYWORDS_CLEARED, &CategoryCommands::OnKeywordsCleared},
        {WM_KEYWORDS_IMPORTED, &CategoryCommands::OnKeywordsImported},
        {WM_CATEGORY_FINGERPRINTS_SAVED, &CategoryCommands::OnFingerprintsSaved},
        {WM_GROUP_URLS_SAVED, &CategoryCommands::OnGroupUrlsSaved},
        {WM_CATEGORY_COUNTED, &CategoryCommands::OnCategoryCounted},
    };
    for (const auto& [id, handler] : kAnswers) {
        if (id != message.id)
            continue;
        if (int(message.lParam) == host_.session.generation)
            (this->*handler)(message);
        return true;
    }
    if (message.id == WM_CATEGORY_RECOUNT) {
        RecountCategory(ItemOf(HWND(message.lParam)));
        return true;
    }
    if (message.id == WM_KEYWORDS_LOADED) {
        OnKeywordsLoaded(HWND(message.lParam));
        return true;
    }
    if (message.id == WM_CATEGORY_FRAME_CLOSED) {
        OnMonitorClosed(HWND(message.lParam));
        return true;
    }
    return false;
}

void CategoryCommands::OnCategoryAdded(Message& message)
{
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    const CategoryInfo* category = message.Payload<CategoryInfo>();
    const auto parent = HTREEITEM(message.wParam);
    if (!category || !tree_.ItemExists(parent))
        return;
    const HTREEITEM item = tree_.InsertItem(CategoryModel::ItemText(*category, false), parent);
    if (item == kNoTreeItem)
        return;
    model_.Set(item, *category);
    RecountCategory(item);
    tree_.ExpandAll(kNoTreeItem, true);
}

void CategoryCommands::OnCategoryRenamed(Message& message)
{
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    const std::string* name = message.Payload<std::string>();
    const auto item = HTREEITEM(message.wParam);
    CategoryInfo* category = model_.Find(item);
    if (!name || !category)
        return;
    CopyToField(category->categoryname, *name);
    model_.ShowItemText(item);
    RecountCategory(item);
    if (auto* monitor = KeywordMonitor(item))
        monitor->SetCategoryName(codepage::AnsiToWide(category->categoryname));
    else if (CVornChildFrame* other = MonitorOf(item))
        other->SetFrameTitle(QString::fromStdWString(codepage::AnsiToWide(category->categoryname)));
}

// The categories below the deleted one went with it in the database: their
// monitors, entries and state go too, so that no command still acts on them.
void CategoryCommands::OnCategoryDeleted(Message& message)
{
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    std::vector<QPointer<CVornChildFrame>> leaving;
    for (HTREEITEM gone : model_.EraseBranch(HTREEITEM(message.wParam))) {
        if (CVornChildFrame* monitor = MonitorOf(gone))
            leaving.emplace_back(monitor);
        monitors_.erase(gone);
        clearing_.erase(gone);
        if (currentItem_ == gone)
            currentItem_ = kNoTreeItem;
    }
    BringForwardAfterDelete(leaving);
}

// The tree has moved its selection off the deleted branch (to a neighbour,
// its parent or nothing). Left to itself, the area would bring forward the
// window created next to a leaving one and the ribbon follow that, while
// the tree opens another: so the window the tree shows comes forward here,
// before the leaving ones go, and the ribbon follows it.
void CategoryCommands::BringForwardAfterDelete(const std::vector<QPointer<CVornChildFrame>>& leaving)
{
    const auto isLeaving = [&](const QMdiSubWindow* window) {
        return std::any_of(leaving.begin(), leaving.end(),
                           [&](const QPointer<CVornChildFrame>& monitor) { return monitor.data() == window; });
    };
    if (isLeaving(currentMonitor_))
        currentMonitor_.clear();
    QPointer<CVornChildFrame> lastUsed;
    const QList<QMdiSubWindow*> used = host_.mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto window = used.rbegin(); window != used.rend() && !lastUsed; ++window)
        if (!isLeaving(*window))
            lastUsed = dynamic_cast<CVornChildFrame*>(*window);
    OnSelected(tree_.GetSelectedItem());
    QPointer<CVornChildFrame> shown = MonitorOf(tree_.GetSelectedItem());
    for (const QPointer<CVornChildFrame>& monitor : leaving)
        if (monitor)
            monitor->Shutdown();
    if (CVornChildFrame* front = shown ? shown : lastUsed)
        host_.mdiArea->setActiveSubWindow(front);
}

void CategoryCommands::OnKeywordsCleared(Message& message)
{
    const auto item = HTREEITEM(message.wParam);
    clearing_.erase(item);
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    if (CChildFrame* monitor = KeywordMonitor(item)) {
        monitor->ClearKeywords();
        PostMessage(monitor->Handle(), WM_RELOAD_KEYWORDS);
    }
    model_.ShowItemText(item);
    RecountCategory(item);
}

void CategoryCommands::OnKeywordsImported(Message& message)
{
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    const auto item = HTREEITEM(message.wParam);
    if (CVornChildFrame* monitor = MonitorOf(item))
        PostMessage(monitor->Handle(), WM_RELOAD_KEYWORDS, WPARAM(item));
    model_.ShowItemText(item);
    RecountCategory(item);
    if (const auto* saved = message.Payload<SavedList>(); saved && !saved->unmatched.empty())
        Tell(saved->unmatched.c_str());
}

void CategoryCommands::OnFingerprintsSaved(Message& message)
{
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    const auto* saved = message.Payload<SavedFingerprints>();
    if (!saved)
        return;
    use360_ = saved->use360;
    if (CategoryInfo* category = model_.Find(HTREEITEM(message.wParam)))
        CopyToField(category->arrfingerprint, saved->selection);
    if (!saved->unmatched.empty())
        Tell(saved->unmatched.c_str());
}

void CategoryCommands::OnGroupUrlsSaved(Message& message)
{
    if (FrameWrites::TellIfFailed(host_.owner, message))
        return;
    const auto* saved = message.Payload<SavedList>();
    if (!saved)
        return;
    host_.session.groupUrls = saved->text;
    if (!saved->unmatched.empty())
        Tell(saved->unmatched.c_str());
}

void CategoryCommands::OnCategoryCounted(Message& message)
{
    const int* count = message.Payload<int>();
    const auto item = HTREEITEM(message.wParam);
    CategoryInfo* category = model_.Find(item);
    if (!count || !category || !tree_.ItemExists(item))
        return;
    category->wordcount = *count;
    model_.ShowItemText(item);
}

// By handle, never by address: a monitor opened meanwhile may live where
// the closed one did.
void CategoryCommands::OnMonitorClosed(HWND monitor)
{
    for (auto entry = monitors_.begin(); entry != monitors_.end();) {
        if (!entry->second || entry->second->Handle() == monitor)
            entry = monitors_.erase(entry);
        else
            ++entry;
    }
    if (!currentMonitor_ || currentMonitor_->Handle() == monitor)
        currentMonitor_.clear();
    currentItem_ = tree_.GetSelectedItem();
}
