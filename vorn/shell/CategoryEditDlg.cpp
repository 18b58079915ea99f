#include "CategoryEditDlg.h"

#include "DialogButtons.h"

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

void CCategoryEditDlg::accept()
{
    name_ = edit_->text();
    QDialog::accept();
}
