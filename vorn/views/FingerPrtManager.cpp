/*
 * Implements the fingerprint dialog. The constructor builds the name list, the engine boxes, the
 * explanation and the link, and wires the buttons. exec runs OnInitDialog, which presets the boxes
 * and starts the load; the result comes back as WM_FINGERPRINT_NAMES_LOADED through the
 * MessagePort to OnNamesLoaded, which fills the list with rows checked from fingerprintIds_.
 * loaded_ gates saving, loadEnded_ gates closing, and OnSave turns the check states back into a
 * selection against shownIds_.
 */
#include "FingerPrtManager.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "FingerprintSelection.h"
#include "Fonts.h"
#include "MessageBox.h"
#include "Messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shown when the load succeeds but returns no names.
const wchar_t kNoNames[] = L"内容为空，请在后台添加信息指纹！";

const char kExplanation[] =
    "什么是信息指纹？\n信息指纹是指从百度点过去的页面中包含的关键词（如公司医院电话、地址等），"
    "您在发送媒体外链的时候，网页中的商务通ID都可以作为信息指纹，软件通过这些识别是否为您自己的媒体文章。\n\n"
    "如何编辑信息指纹？\n目前我们不支持手动编辑信息指纹，需要提交给我们的客服人员，帮您在后台修改。"
    "客服联系在用户中心中查看！";

// Column 0 holds the 1-based row number and the check box, and column 1 holds the name; the fixed
// size keeps the side panel beside it.
QTreeWidget* MakeNameList(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setFont(SongFont());
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(2);
    list->setHeaderLabels({QString(), QStringLiteral("信息指纹")});
    list->header()->setSectionsMovable(true);
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 300);
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; "
                                       "border-bottom: 1px solid #d8d8d8; }"));
    // The corners (8, 8) and (330, 250).
    list->setFixedSize(322, 242);
    return list;
}

} // namespace

// The widgets made without a parent are reparented by the layouts below. The port routes posted
// messages to WindowProc, and its handle is what the loader answers to.
CFingerPrtManager::CFingerPrtManager(HWND mainWindow, QWidget* parent)
    : CVornDialog(parent),
      mainWindow_(mainWindow),
      port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      nameList_(MakeNameList(this)),
      baiduBox_(new QCheckBox(QStringLiteral("百度搜索"))),
      use360Box_(new QCheckBox(QStringLiteral("360搜索"))),
      salesLink_(new QLabel(QStringLiteral("<a href=\"#\">现在联系</a>"))),
      saveButton_(new QPushButton(QStringLiteral("保存"))),
      closeButton_(new QPushButton(QStringLiteral("关闭")))
{
    setWindowTitle(QStringLiteral("信息指纹管理"));
    setFont(SongFont());

    auto* engines = new QGroupBox(QStringLiteral("浏览器搜索引擎"));
    auto* engineBoxes = new QHBoxLayout(engines);
    engineBoxes->addWidget(baiduBox_);
    engineBoxes->addWidget(use360Box_);
    engineBoxes->addStretch();

    auto* explanation = new QLabel(QString::fromUtf8(kExplanation));
    explanation->setWordWrap(true);
    explanation->setFixedWidth(300);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    salesLink_->setTextFormat(Qt::RichText);
    salesLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    auto* side = new QVBoxLayout;
    side->addWidget(engines);
    side->addWidget(explanation);
    side->addWidget(salesLink_);
    side->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(nameList_, 0, Qt::AlignTop);
    body->addLayout(side);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(saveButton_, &QPushButton::clicked, this, &CFingerPrtManager::OnSave);
    connect(closeButton_, &QPushButton::clicked, this, &CFingerPrtManager::OnClose);
    connect(salesLink_, &QLabel::linkActivated, this, [this] { OnSalesLink(); });
}

CFingerPrtManager::~CFingerPrtManager() = default;

void CFingerPrtManager::OnInitDialog()
{
    // One load per dialog: a second one would leave the first thread unheld.
    if (initialised_)
        return;
    initialised_ = true;
    // Baidu is always searched; the box only says so.
    baiduBox_->setChecked(true);
    // Any nonzero use360_ checks the box; OnSave writes back only 0 or 1.
    use360Box_->setChecked(use360_ != 0);
    // A load that cannot start posts nothing back, so it is marked ended at once to let Close and
    // the close box work.
    if (!loader_.LoadFingerprintNames(port_->Handle()))
        loadEnded_ = true;
}

int CFingerPrtManager::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

LRESULT CFingerPrtManager::WindowProc(Message& message)
{
    if (message.id == WM_FINGERPRINT_NAMES_LOADED)
        OnNamesLoaded(message);
    return 0;
}

void CFingerPrtManager::OnNamesLoaded(Message& message)
{
    // Set before the checks, so a failed load still unlocks closing.
    loadEnded_ = true;
    const auto* names = message.Payload<std::vector<std::string>>();
    // Only wParam 1 with a names payload is a success; otherwise loaded_ stays false and Save does
    // nothing.
    if (message.wParam != 1 || !names)
        return;
    loaded_ = true;
    if (names->empty()) {
        ShowMessageBox(this, kNoNames, kAppTitle);
        return;
    }
    // This is the free CheckedRows from FingerprintSelection, not the member of that name; it
    // gives one flag per name, e.g. "2,5" over four names gives false,true,false,false because 5
    // is out of range.
    const std::vector<bool> checked = ::CheckedRows(fingerprintIds_, names->size());
    for (std::size_t row = 0; row < names->size(); ++row) {
        auto* item = new QTreeWidgetItem(nameList_);
        item->setText(0, QString::number(row + 1));
        item->setText(1, QString::fromStdWString(codepage::AnsiToWide((*names)[row])));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked[row] ? Qt::Checked : Qt::Unchecked);
    }
}

LineChange CFingerPrtManager::GetChange() const
{
    // Before a save both strings are the same, because SetFingerprintIds sets both and only OnSave
    // changes fingerprintIds_.
    return LineChange(SelectionParts(shownIds_), SelectionParts(fingerprintIds_));
}

std::vector<bool> CFingerPrtManager::CheckedRows() const
{
    std::vector<bool> checked;
    // Rows are appended in load order and none are removed here, so row index plus 1 is the name's
    // position.
    for (int row = 0; row < nameList_->topLevelItemCount(); ++row)
        checked.push_back(nameList_->topLevelItem(row)->checkState(0) == Qt::Checked);
    return checked;
}

void CFingerPrtManager::OnSave()
{
    // Without the names there is no selection to save: the category keeps its own.
    if (!loaded_)
        return;
    // Parts of shownIds_ that name no row survive, and newly checked rows are appended.
    fingerprintIds_ = ChosenSelection(shownIds_, CheckedRows());
    use360_ = use360Box_->isChecked() ? 1 : 0;
    done(kSaved);
}

void CFingerPrtManager::OnClose()
{
    if (loadEnded_)
        done(kClosed);
}

void CFingerPrtManager::OnSalesLink()
{
    // The main window receives the message with wParam 1, and the dialog ends at once even while
    // the load is still running.
    PostMessage(mainWindow_, WM_OPEN_SALES_PAGE, 1);
    done(kClosed);
}

void CFingerPrtManager::closeEvent(QCloseEvent* event)
{
    // Keeps the dialog open while the loader may still post its answer to it.
    if (!loadEnded_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
