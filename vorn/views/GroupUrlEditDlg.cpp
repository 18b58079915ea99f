#include "GroupUrlEditDlg.h"

#include "AppTitle.h"
#include "CodePage.h"
#include "FileDialog.h"
#include "LineListImport.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Session.h"
#include "WhiteSpace.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const wchar_t kNoGroupUrls[] = L"内容为空，请添加集团网址！";

// The lines as the edit shows them: ending with the last line, not with an
// empty line after it.
std::wstring EditText(const std::vector<MYSTRING_QV::CMyString>& lines)
{
    std::wstring text = JoinLines(lines);
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace

CGroupUrlEditDlg::CGroupUrlEditDlg(QWidget* parent)
    : CVornDialog(parent),
      port_(new MessagePort(this, [this](Message& message) { return WindowProc(message); })),
      edit_(new QPlainTextEdit),
      excelButton_(new QPushButton(QStringLiteral("导入EXCEL"))),
      textButton_(new QPushButton(QStringLiteral("导入TXT"))),
      okButton_(new QPushButton(QStringLiteral("确定"))),
      cancelButton_(new QPushButton(QStringLiteral("取消")))
{
    setWindowTitle(QStringLiteral("集团网址"));
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    okButton_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(excelButton_);
    buttons->addWidget(textButton_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("提示：每行输入一条信息")));
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    resize(460, 380);

    connect(excelButton_, &QPushButton::clicked, this, &CGroupUrlEditDlg::OnImportExcel);
    connect(textButton_, &QPushButton::clicked, this, &CGroupUrlEditDlg::OnImportText);
    connect(okButton_, &QPushButton::clicked, this, &CGroupUrlEditDlg::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &CGroupUrlEditDlg::reject);
}

CGroupUrlEditDlg::~CGroupUrlEditDlg() = default;

void CGroupUrlEditDlg::OnInitDialog()
{
    // One load per dialog: a second one would leave the first thread unheld.
    if (initialised_)
        return;
    initialised_ = true;
    setWindowTitle(QString::fromStdWString(title_));
    if (title_ != kGroupUrlTitle) {
        ShowText(text_);
        return;
    }
    loaded_ = false;
    if (!loader_.LoadGroupUrls(port_->Handle(), GetCurrentProjectId())) {
        loaded_ = true;
        loadFailed_ = true;
        okButton_->setEnabled(false);
    }
}

int CGroupUrlEditDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

LRESULT CGroupUrlEditDlg::WindowProc(Message& message)
{
    if (message.id == WM_GROUP_URLS_LOADED)
        OnGroupUrlsLoaded(message);
    return 0;
}

void CGroupUrlEditDlg::OnGroupUrlsLoaded(Message& message)
{
    loaded_ = true;
    const auto* urls = message.Payload<std::string>();
    if (message.wParam != 1 || !urls) {
        loadFailed_ = true;
        okButton_->setEnabled(false);
        return;
    }
    text_ = codepage::AnsiToWide(*urls);
    if (text_.empty())
        ShowMessageBox(this, kNoGroupUrls, kAppTitle);
    else
        ShowText(text_);
}

void CGroupUrlEditDlg::ShowText(const std::wstring& text)
{
    edit_->setPlainText(QString::fromStdWString(text));
    shown_ = edit_->toPlainText().toStdWString();
}

// Shown and sent lines compare as LineChange compares them, trimmed alike.
LineChange CGroupUrlEditDlg::GetChange() const
{
    return LineChange(TextLines(codepage::WideToAnsi(shown_)), TextLines(codepage::WideToAnsi(text_)));
}

void CGroupUrlEditDlg::OnImportExcel() { ImportChosenFile(QString::fromUtf8(kExcelFilesFilter)); }

void CGroupUrlEditDlg::OnImportText() { ImportChosenFile(QString::fromUtf8(kTextFilesFilter)); }

void CGroupUrlEditDlg::ImportChosenFile(const QString& filter)
{
    const QString path = GetOpenFileName(this, QString(), filter);
    if (!path.isEmpty())
        ImportFile(codepage::WideToAnsi(path.toStdWString()));
}

void CGroupUrlEditDlg::ImportFile(const std::string& path)
{
    const LineListReader reader = ReaderFor(path, title_ == kKeywordTitle);
    if (reader == LineListReader::None)
        return;
    if (reader == LineListReader::WrongType) {
        ShowMessageBox(this, kWrongFileType, kAppTitle);
        return;
    }
    // A file that gave no list leaves the edit as it was: emptied, it would
    // hand OK the removal of every line the dialog showed.
    if (const auto lines = ReadLineList(reader, path))
        edit_->setPlainText(QString::fromStdWString(EditText(*lines)));
}

// The text is stored in GBK; keywords as TypedKeywords gives them. Only the
// lines the user added or changed are checked.
void CGroupUrlEditDlg::accept()
{
    if (!loaded_ || loadFailed_)
        return;
    std::wstring text = edit_->toPlainText().toStdWString();
    std::optional<std::wstring> refusal;
    if (title_ == kKeywordTitle) {
        TypedKeywordList list = TypedKeywords(text, shown_);
        refusal = std::move(list.refusal);
        text = EditText(list.keywords);
    } else {
        refusal = TypedLinesRefusal(text, shown_);
        // Blanks around a line are no part of it, nor, outside GBK, storable.
        text = TrimEachLine(text);
    }
    if (refusal) {
        ShowMessageBox(this, *refusal, kAppTitle);
        return;
    }
    text_ = std::move(text);
    QDialog::accept();
}

// The cancel key and the close box come here too.
void CGroupUrlEditDlg::reject()
{
    if (loaded_)
        QDialog::reject();
}
