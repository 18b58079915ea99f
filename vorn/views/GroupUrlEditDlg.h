#pragma once

#include "DialogLoader.h"
#include "LineChange.h"
#include "MessageLayer.h"
#include "VornDialog.h"

#include <string>

class QPlainTextEdit;
class QPushButton;

// "集团网址": edits a list of lines, typed or imported from a text file or
// a workbook. The title is the caption and the mode: with kGroupUrlTitle
// the dialog loads the current project's group URLs itself; with any other
// it shows the caller's text, and kKeywordTitle imports the workbook column
// "关键词" instead of "网址".
//
//   CGroupUrlEditDlg dialog(mainWindowWidget);
//   dialog.SetTitle(CGroupUrlEditDlg::kKeywordTitle);
//   dialog.SetText(monitor->GetKeywordText());   // not in the group-URL mode
//   if (dialog.exec() == QDialog::Accepted)
//       dialog.GetChange();                       // the lines added and removed
//
// OK refuses a line the user added or changed that GBK cannot hold, naming
// it; in the keyword mode the text it hands over is the keywords, one per
// line, trimmed, without blank lines, and an added keyword holding a
// control character or too long for its column refuses it too. Lines shown
// as stored and left as they were are never refused.
// While the group URLs load, OK, Cancel and the close box are refused.
// When the load failed, Cancel and the close box work and OK stays refused,
// so an empty text never replaces the project's real group URLs.
class CGroupUrlEditDlg : public CVornDialog {
public:
    static constexpr wchar_t kGroupUrlTitle[] = L"添加集团网址";
    static constexpr wchar_t kKeywordTitle[] = L"添加关键词";

    explicit CGroupUrlEditDlg(QWidget* parent = nullptr);
    ~CGroupUrlEditDlg() override;

    void SetTitle(const std::wstring& title) { title_ = title; }
    void SetText(const std::wstring& text) { text_ = text; }
    std::wstring GetText() const { return text_; }
    // After OK: the lines the user added and removed against the ones the
    // edit showed when it was filled (program code page), both trimmed
    // alike and blank lines left out, so OK with nothing changed changes
    // nothing, whatever blanks the stored lines hold.
    LineChange GetChange() const;

    // Caption, text or the load; exec() does it first.
    void OnInitDialog();
    int exec() override;

    void OnImportExcel();
    void OnImportText();
    // Replaces the edit's text with the lines of the file (`path` in the
    // program's code page), read as its extension says; a file that gives
    // no list leaves the edit as it is.
    void ImportFile(const std::string& path);

    void accept() override;
    void reject() override;

    bool IsLoaded() const { return loaded_; }
    QPlainTextEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QPushButton* ExcelButton() const { return excelButton_; }
    QPushButton* TextButton() const { return textButton_; }

private:
    LRESULT WindowProc(Message& message);
    void OnGroupUrlsLoaded(Message& message);
    void ImportChosenFile(const QString& filter);
    // The edit shows `text`; what it shows is the list the change counts from.
    void ShowText(const std::wstring& text);

    MessagePort* port_;
    QPlainTextEdit* edit_;  // 327
    QPushButton* excelButton_;  // 1043
    QPushButton* textButton_;   // 1044
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    std::wstring title_;
    std::wstring text_;
    std::wstring shown_;
    bool loaded_ = true;
    bool loadFailed_ = false;
    bool initialised_ = false;
    DialogLoader loader_;
};
