/*
 * Builds a two-tab query sheet: one page has a URL edit with TXT and Excel import, the other has
 * keyword and URL edits that one workbook fills. Each edit is a PlaceholderEdit that shows a hint
 * while empty and clears it on focus. OnInitDialog seeds the start page's edits from input_ and
 * selects that tab. Each tab activation posts WM_PAGE_ACTIVATED to the sheet's own port, which
 * moves focus to OK from the event loop. OK hands the current tab's texts to input_ and either
 * shows its refusal or accepts.
 */
#include "HighColorPropertySheet.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "CommandIcons.h"
#include "FileDialog.h"
#include "LineListImport.h"
#include "MessageBox.h"
#include "Messages.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kUrlPageIcon = 138;
constexpr int kRankPageIcon = 139;

// A path the user chose in a dialog, in the program's code page; empty on a
// cancel.
std::string ChosenFile(QWidget* owner, const char* filter)
{
    const QString path = GetOpenFileName(owner, QString(), QString::fromUtf8(filter));
    // The import functions take paths as narrow strings in the program's code page.
    return path.isEmpty() ? std::string() : codepage::WideToAnsi(path.toStdWString());
}

// A column of buttons beside the edits, at the top.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons)
{
    auto* column = new QVBoxLayout;
    for (QPushButton* button : buttons)
        column->addWidget(button);
    column->addStretch();
    return column;
}

} // namespace

// ---- edits with a hint ----

PlaceholderEdit::PlaceholderEdit(const wchar_t* placeholder) : placeholder_(placeholder)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void PlaceholderEdit::ShowPlaceholderIfEmpty()
{
    // Only a truly empty edit gets the hint; whitespace counts as content.
    if (toPlainText().isEmpty())
        SetText(placeholder_);
}

void PlaceholderEdit::focusInEvent(QFocusEvent* event)
{
    // Any text equal to the hint, typed or not, is cleared on focus, so the user starts from
    // empty.
    if (Text() == placeholder_)
        clear();
    QPlainTextEdit::focusInEvent(event);
}

void PlaceholderEdit::focusOutEvent(QFocusEvent* event)
{
    ShowPlaceholderIfEmpty();
    QPlainTextEdit::focusOutEvent(event);
}

// ---- the page 收录 ----

CPropertyPageNomal::CPropertyPageNomal()
    : urlEdit_(new PlaceholderEdit(InclusionQueryInput::kUrlPlaceholder)),
      textButton_(new QPushButton(QStringLiteral("导入TXT"))),
      excelButton_(new QPushButton(QStringLiteral("导入Excel")))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(urlEdit_);
    layout->addLayout(ButtonColumn({textButton_, excelButton_}));
    connect(textButton_, &QPushButton::clicked, this, [this] { ImportChosenFile(kTextFilesFilter); });
    connect(excelButton_, &QPushButton::clicked, this, [this] { ImportChosenFile(kExcelFilesFilter); });
}

void CPropertyPageNomal::ImportChosenFile(const char* filter)
{
    const std::string path = ChosenFile(this, filter);
    if (!path.empty())
        ImportFile(path);
}

void CPropertyPageNomal::ImportFile(const std::string& path)
{
    // false selects the non-keyword reading, so a workbook is read for its URL column.
    const LineListReader reader = ReaderFor(path, false);
    if (reader == LineListReader::None)
        return;
    if (reader == LineListReader::WrongType) {
        ShowMessageBox(this, kWrongFileType, kAppTitle);
        return;
    }
    // A file that yields no list replaces the edit's text with the join of an empty list.
    urlEdit_->SetText(JoinLines(ReadLineList(reader, path).value_or(std::vector<MYSTRING_QV::CMyString>())));
}

// ---- the page 排名 ----

CPropertyPageRank::CPropertyPageRank()
    : keywordEdit_(new PlaceholderEdit(InclusionQueryInput::kRankedKeywordPlaceholder)),
      urlEdit_(new PlaceholderEdit(InclusionQueryInput::kRankedUrlPlaceholder)),
      excelButton_(new QPushButton(QStringLiteral("导入Excel")))
{
    auto* layout = new QHBoxLayout(this);
    // The stretch factors share the width between the keyword and URL edits in a 109 to 135 ratio.
    layout->addWidget(keywordEdit_, 109);
    layout->addWidget(urlEdit_, 135);
    layout->addLayout(ButtonColumn({excelButton_}));
    connect(excelButton_, &QPushButton::clicked, this, [this] {
        const std::string path = ChosenFile(this, kExcelFilesFilter);
        if (!path.empty())
            ImportFile(path);
    });
}

void CPropertyPageRank::ImportFile(const std::string& path)
{
    const LineListReader reader = ReaderFor(path, false);
    if (reader == LineListReader::None)
        return;
    // Any reader other than ExcelUrls is refused, including ones the URL page accepts.
    if (reader != LineListReader::ExcelUrls) {
        ShowMessageBox(this, kWrongFileType, kAppTitle);
        return;
    }
    std::vector<MYSTRING_QV::CMyString> urls, keywords;
    // One read fills both lists, and the edits take them as they come, empty lists included.
    ReadUrlKeywordLists(path, &urls, &keywords);
    urlEdit_->SetText(JoinLines(urls));
    keywordEdit_->SetText(JoinLines(keywords));
}

// ---- the sheet ----

CHighColorPropertySheet::CHighColorPropertySheet(const QString& caption, QWidget* parent, int startPage)
    : CVornDialog(parent), startPage_(startPage),
      port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      tabs_(new QTabWidget), urlPage_(new CPropertyPageNomal), rankPage_(new CPropertyPageRank),
      okButton_(new QPushButton(QStringLiteral("确定"))), cancelButton_(new QPushButton(QStringLiteral("取消")))
{
    setWindowTitle(caption);
    tabs_->addTab(urlPage_, CommandIcon(kUrlPageIcon, QStringLiteral("收录"), 16), QStringLiteral("收录"));
    tabs_->addTab(rankPage_, CommandIcon(kRankPageIcon, QStringLiteral("排名"), 16), QStringLiteral("排名"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(tabs_, &QTabWidget::currentChanged, this, &CHighColorPropertySheet::OnPageActivated);
    connect(okButton_, &QPushButton::clicked, this, &CHighColorPropertySheet::OnOkButton);
    connect(cancelButton_, &QPushButton::clicked, this, &CHighColorPropertySheet::reject);
}

CHighColorPropertySheet::~CHighColorPropertySheet() = default;

void CHighColorPropertySheet::OnInitDialog()
{
    // The hint is written into input_ as well as into the edit.
    if (startPage_ == kUrlPage) {
        if (input_.urlText.empty())
            input_.urlText = InclusionQueryInput::kUrlPlaceholder;
        urlPage_->UrlEdit()->SetText(input_.urlText);
    } else if (startPage_ == kRankPage) {
        if (input_.keywordText.empty())
            input_.keywordText = InclusionQueryInput::kRankedKeywordPlaceholder;
        if (input_.urlText.empty())
            input_.urlText = InclusionQueryInput::kRankedUrlPlaceholder;
        rankPage_->KeywordEdit()->SetText(input_.keywordText);
        rankPage_->UrlEdit()->SetText(input_.urlText);
    }
    // Any start page other than kRankPage opens the URL tab.
    const int page = startPage_ == kRankPage ? kRankPage : kUrlPage;
    // currentChanged fires only on a real change, so an already current tab calls the handler
    // directly to still post the focus message.
    if (tabs_->currentIndex() == page)
        OnPageActivated(page);
    else
        tabs_->setCurrentIndex(page);
}

int CHighColorPropertySheet::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CHighColorPropertySheet::OnPageActivated(int page)
{
    PostMessage(port_->Handle(), WM_PAGE_ACTIVATED);
    // Only the rank page's URL edit gets its hint back here.
    if (page == kRankPage)
        rankPage_->UrlEdit()->ShowPlaceholderIfEmpty();
}

LRESULT CHighColorPropertySheet::WindowProc(Message& message)
{
    if (message.id == WM_PAGE_ACTIVATED)
        okButton_->setFocus();
    return 0;
}

void CHighColorPropertySheet::OnOkButton()
{
    // Only the current tab's texts are checked, and they may still equal a hint.
    const std::optional<std::wstring> failure =
        tabs_->currentIndex() == kRankPage
            ? input_.ConfirmRanked(rankPage_->UrlEdit()->Text(), rankPage_->KeywordEdit()->Text())
            : input_.ConfirmUrls(urlPage_->UrlEdit()->Text());
    if (failure)
        ShowMessageBox(this, *failure, kAppTitle);
    else
        accept();
}
