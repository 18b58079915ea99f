#pragma once

#include "VornDialog.h"

class QLineEdit;

// "编辑分类": asks for one category name. The caller sets the initial name
// and the caption, runs it, and after OK reads the entered name, trimmed of
// blanks; OK refuses a name that is empty then or that GBK cannot hold.
class CCategoryEditDlg : public CVornDialog {
public:
    explicit CCategoryEditDlg(QWidget* parent = nullptr);

    void SetInitialName(const QString& name);
    void SetCaption(const QString& caption);
    QString GetName() const { return name_; }

    void accept() override;

private:
    QLineEdit* edit_;
    QString name_;
};
