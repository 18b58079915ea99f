/*
 * Builds a one-field form dialog for a category name. On OK it runs the typed text through
 * ToStoredName, which trims it and converts it to the stored ANSI form. A conversion refusal or an
 * empty result is reported in a box and the dialog stays open; otherwise the round-tripped name is
 * kept for GetName.
 */
#include "CategoryEditDlg.h"

#include "CodePage.h"
#include "DialogButtons.h"
#include "MessageBox.h"
#include "StoredText.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CCategoryEditDlg::CCategoryEditDlg(QWidget* parent) : CVornDialog(parent), edit_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("编辑分类"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("节点名称"), edit_);
    layout->addRow(OkCancelRow(*this, new QPushButton(QStringLiteral("确定")),
                               new QPushButton(QStringLiteral("取消"))));
}

void CCategoryEditDlg::SetInitialName(const QString& name)
{
    edit_->setText(name);
}

void CCategoryEditDlg::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

// A name of blanks is no name; the name is stored in GBK.
void CCategoryEditDlg::accept()
{
    const StoredAnsi typed = ToStoredName(edit_->text().toStdWString());
    // Returning before QDialog::accept leaves the dialog open, so the user can correct the name
    // and press OK again.
    if (typed.refusal) {
        ShowMessageBox(this, *typed.refusal, L"提示");
        return;
    }
    if (typed.ansi.empty()) {
        ShowMessageBox(this, L"请填写分类名称！", L"提示");
        return;
    }
    // The name is rebuilt from the converted bytes, so GetName gives back what storage will hold
    // rather than the raw text of the edit.
    name_ = QString::fromStdWString(codepage::AnsiToWide(typed.ansi));
    QDialog::accept();
}
