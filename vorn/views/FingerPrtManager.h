#pragma once

#include "DialogLoader.h"
#include "LineChange.h"
#include "MessageLayer.h"
#include "VornDialog.h"

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// "信息指纹管理": which of the organisation's fingerprint names a category
// uses (their 1-based positions, comma-joined) and whether 360 Search is
// checked too. The names load on a thread of the dialog's own.
//
//   CFingerPrtManager dialog(mainWindowHandle, mainWindowWidget);
//   dialog.SetFingerprintIds(category.arrfingerprint);
//   dialog.SetUse360(use360);
//   if (dialog.exec() == CFingerPrtManager::kSaved) {
//       dialog.GetChange(); dialog.GetUse360();
//   }
//
// exec() ends with kSaved ("保存"), kClosed ("关闭", the link) or
// QDialog::Rejected (the cancel key). "保存" waits for the names; "关闭" and
// the close box wait until the load has ended, also when it failed; the
// cancel key and the link leave at any time.
class CFingerPrtManager : public CVornDialog {
public:
    static constexpr int kSaved = 1;
    static constexpr int kClosed = 8;

    explicit CFingerPrtManager(HWND mainWindow, QWidget* parent = nullptr);
    ~CFingerPrtManager() override;

    // Texts in the program's code page.
    void SetFingerprintIds(const std::string& ids) { fingerprintIds_ = shownIds_ = ids; }
    std::string GetFingerprintIds() const { return fingerprintIds_; }
    // After "保存": the positions checked and unchecked against the preset;
    // the preset's parts of rows left alone, and those naming no row, stay.
    LineChange GetChange() const;
    void SetUse360(int use360) { use360_ = use360; }
    int GetUse360() const { return use360_; }

    // Sets the check boxes and starts the load; exec() does it first.
    void OnInitDialog();
    int exec() override;

    void OnSave();
    void OnClose();
    void OnSalesLink();

    // The names arrived / the load ended, also when it failed.
    bool IsLoaded() const { return loaded_; }
    bool HasLoadEnded() const { return loadEnded_; }
    QTreeWidget* NameList() const { return nameList_; }
    QCheckBox* Use360Box() const { return use360Box_; }
    QPushButton* SaveButton() const { return saveButton_; }
    QPushButton* CloseButton() const { return closeButton_; }
    QLabel* SalesLink() const { return salesLink_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LRESULT WindowProc(Message& message);
    void OnNamesLoaded(Message& message);
    std::vector<bool> CheckedRows() const;

    HWND mainWindow_;
    MessagePort* port_;
    QTreeWidget* nameList_;   // 339
    QCheckBox* baiduBox_;     // 1053
    QCheckBox* use360Box_;    // 1054
    QLabel* salesLink_;       // 1062
    QPushButton* saveButton_;
    QPushButton* closeButton_;

    std::string fingerprintIds_;
    std::string shownIds_;
    int use360_ = 0;
    bool loaded_ = false;
    bool loadEnded_ = false;
    bool initialised_ = false;
    DialogLoader loader_;
};
