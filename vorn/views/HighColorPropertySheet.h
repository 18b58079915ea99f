#pragma once

#include "InclusionQueryInput.h"
#include "MessageLayer.h"
#include "VornDialog.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

class QPushButton;
class QTabWidget;

// An edit whose hint is ordinary text in it: focusing the edit removes the
// hint, leaving it empty puts the hint back.
class PlaceholderEdit : public QPlainTextEdit {
public:
    explicit PlaceholderEdit(const wchar_t* placeholder);
    std::wstring Text() const { return toPlainText().toStdWString(); }
    void SetText(const std::wstring& text) { setPlainText(QString::fromStdWString(text)); }
    void ShowPlaceholderIfEmpty();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    const std::wstring placeholder_;
};

// The page "收录": URLs, one a line, typed or imported from a text file or
// the column "网址" of a workbook.
class CPropertyPageNomal : public QWidget {
public:
    CPropertyPageNomal();
    // Replaces the edit's text with the file's lines (`path` in the
    // program's code page); the extension decides how it is read.
    void ImportFile(const std::string& path);

    PlaceholderEdit* UrlEdit() const { return urlEdit_; }
    QPushButton* TextButton() const { return textButton_; }
    QPushButton* ExcelButton() const { return excelButton_; }

private:
    void ImportChosenFile(const char* filter);

    PlaceholderEdit* urlEdit_;   // 1058
    QPushButton* textButton_;    // 1060
    QPushButton* excelButton_;   // 1057
};

// The page "排名": keywords on the left, the URL of each on the same line
// on the right, typed or imported from the columns "关键词" and "网址" of a
// workbook.
class CPropertyPageRank : public QWidget {
public:
    CPropertyPageRank();
    // Only workbooks are read; the two counts are compared by the OK check.
    void ImportFile(const std::string& path);

    PlaceholderEdit* KeywordEdit() const { return keywordEdit_; }
    PlaceholderEdit* UrlEdit() const { return urlEdit_; }
    QPushButton* ExcelButton() const { return excelButton_; }

private:
    PlaceholderEdit* keywordEdit_;  // 1045
    PlaceholderEdit* urlEdit_;      // 1046
    QPushButton* excelButton_;      // 1059
};

// "收录查询": the modal sheet in which the user gives the URLs of an
// inclusion check. The main frame hands in the texts of last time and the
// page to open on, and takes the confirmed texts and rows out:
//
//   CHighColorPropertySheet sheet(QStringLiteral("收录查询"), mainWindow);
//   sheet.SetUrlText(urlText);  sheet.SetKeywordText(keywordText);
//   sheet.SetStartPage(startPage);
//   if (sheet.exec() == QDialog::Accepted) {
//       urlText = sheet.GetUrlText();  keywordText = sheet.GetKeywordText();
//       sheet.BuildQueryRows(&rows, &hasKeywords);  // startPage = hasKeywords
//   }
class CHighColorPropertySheet : public CVornDialog {
public:
    static constexpr int kUrlPage = 0;
    static constexpr int kRankPage = 1;

    CHighColorPropertySheet(const QString& caption, QWidget* parent, int startPage = kUrlPage);
    ~CHighColorPropertySheet() override;

    void SetUrlText(const std::wstring& text) { input_.urlText = text; }
    void SetKeywordText(const std::wstring& text) { input_.keywordText = text; }
    void SetStartPage(int page) { startPage_ = page; }
    const std::wstring& GetUrlText() const { return input_.urlText; }
    const std::wstring& GetKeywordText() const { return input_.keywordText; }
    void BuildQueryRows(std::vector<InclusionQueryRow>* out, int* hasKeywords) const
    {
        input_.BuildQueryRows(out, hasKeywords);
    }

    // The start page and its texts; exec() does it first.
    void OnInitDialog();
    int exec() override;
    // The OK check of the page shown; the sheet stays open when it fails.
    void OnOkButton();

    QTabWidget* Tabs() const { return tabs_; }
    CPropertyPageNomal* UrlPage() const { return urlPage_; }
    CPropertyPageRank* RankPage() const { return rankPage_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

private:
    LRESULT WindowProc(Message& message);
    void OnPageActivated(int page);

    InclusionQueryInput input_;
    int startPage_;
    MessagePort* port_;
    QTabWidget* tabs_;
    CPropertyPageNomal* urlPage_;
    CPropertyPageRank* rankPage_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};
