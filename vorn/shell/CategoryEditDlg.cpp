#include "CategoryEditDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CCategoryEditDlg::CCategoryEditDlg(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("编辑分类"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCategoryEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCategoryEditDlg::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("节点名称"), edit_);
    layout->addRow(buttons);
}

void CCategoryEditDlg::SetInitialName(const QString& name)
{
    edit_->setText(name);
}

void CCategoryEditDlg::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void CCategoryEditDlg::accept()
{
    name_ = edit_->text();
    QDialog::accept();
}
