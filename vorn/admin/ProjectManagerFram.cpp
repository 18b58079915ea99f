/*
 * Shows the copied project list as rows of the tree-list, one column per kColumns entry, rebuilt
 * whenever WM_PROJECTS_LOADED reaches WindowProc. rows_ pairs each row's item with a copy of its
 * project. The selection queries therefore answer from rows_ alone.
 */
#include "ProjectManagerFram.h"

#include "CodePage.h"
#include "Messages.h"
#include "TreeListCtrl.h"

namespace {

QString FromAnsi(const std::string& text) { return QString::fromStdWString(codepage::AnsiToWide(text)); }

// The shown columns in order: their titles and the project's texts.
struct ColumnEntry {
    const char* title;
    std::string ProjectInfo::*text;
};
constexpr ColumnEntry kColumns[] = {
    {"项目名称", &ProjectInfo::projectname}, {"项目地区", &ProjectInfo::area},
    {"项目简写", &ProjectInfo::shortword},   {"负责人", &ProjectInfo::manincharge},
    {"备注", &ProjectInfo::comment},
};

} // namespace

CProjectManagerFram::CProjectManagerFram(HWND mainFrame)
    : CVornChildFrame(mainFrame, WM_PROJECT_FRAME_CLOSED),
      tree_(new CTreeListCtrl(CTreeListCtrl::TVS_HASBUTTONS | CTreeListCtrl::TVS_HASLINES |
                              CTreeListCtrl::TVS_LINESATROOT | CTreeListCtrl::TVS_FULLROWSELECT))
{
    tree_->SetExtendedStyle(CTreeListCtrl::TLS_EX_GRIDLINES | CTreeListCtrl::TLS_EX_ALTROWS |
                            CTreeListCtrl::TLS_EX_CELLSELECT);
    AddColumns();
    setWidget(tree_);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { NotifySelectionChanged(); });
    SetFrameTitle(QString::fromStdWString(kTitle));
}

CProjectManagerFram::~CProjectManagerFram() = default;

void CProjectManagerFram::AddColumns()
{
    for (const ColumnEntry& column : kColumns)
        tree_->InsertColumn(QString::fromUtf8(column.title), kColumnWidth);
}

LRESULT CProjectManagerFram::WindowProc(Message& message)
{
    if (message.id == WM_PROJECTS_LOADED)
        Rebuild();
    return 0;
}

void CProjectManagerFram::Rebuild()
{
    // Read before the rows are deleted, which removes the selected item.
    const int selectedId = SelectedProjectId();
    const int selectedColumn = tree_->GetSelectedColumn();
    rows_.clear();
    tree_->DeleteAllItems();

    std::vector<QStringList> rows;
    rows.reserve(projects_.size());
    for (const ProjectInfo& project : projects_) {
        QStringList texts;
        for (const ColumnEntry& column : kColumns)
            texts.append(FromAnsi(project.*column.text));
        rows.push_back(std::move(texts));
    }
    // All rows go in with one call, and items[i] is paired with projects_[i].
    const std::vector<HTREEITEM> items = tree_->InsertItems(kNoTreeItem, rows);
    for (size_t i = 0; i < items.size(); ++i)
        rows_.emplace(items[i], projects_[i]);

    // Selection by project id, so a reload after an edit keeps the user's row.
    for (size_t i = 0; i < items.size() && selectedId != -1; ++i) {
        if (projects_[i].projectid == selectedId) {
            tree_->SelectItem(items[i], selectedColumn);
            break;
        }
    }
}

const ProjectInfo* CProjectManagerFram::SelectedProject() const
{
    // An item not in rows_, including no selection, gives null.
    auto found = rows_.find(tree_->GetSelectedItem());
    return found == rows_.end() ? nullptr : &found->second;
}

int CProjectManagerFram::SelectedProjectId() const
{
    const ProjectInfo* project = SelectedProject();
    return project ? project->projectid : -1;
}
