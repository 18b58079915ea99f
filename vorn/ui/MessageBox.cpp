#include "MessageBox.h"

#include "CaptionWidth.h"
#include "VornDialog.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QString>

#include <utility>

namespace {

// Boxes are a UI-thread affair, so the newest recorder needs no lock.
MessageBoxRecorder* activeRecorder = nullptr;

constexpr unsigned int kButtonsMask = 0xF;

// The buttons speak the program's language whether or not Qt's own
// translations are installed.
void NameButtons(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char*> names[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
    for (const auto& [button, name] : names)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QString::fromUtf8(name));
}

// A box is at least as wide as its caption needs: one no wider than a short
// text would show its title cut to "..." or not at all. QMessageBox sizes
// itself from its layout, so the width goes in as a spacer there.
void FitCaption(QMessageBox& box, const QString& caption)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(CaptionWidth(box, caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

int ShowQtBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
              unsigned int type)
{
    // On the heap and watched: queued messages run while the box is up, and
    // one that deletes the owner deletes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(owner);
    box->setWindowFlags(kDialogWindowFlags | Qt::MSWindowsFixedSizeDialogHint);
    box->setWindowTitle(QString::fromStdWString(caption));
    // The texts are plain; a "<" in one must not turn it into markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdWString(text));
    const bool yesNo = (type & kButtonsMask) == MB_YESNO;
    box->setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    NameButtons(*box);
    FitCaption(*box, box->windowTitle());
    if (yesNo)
        box->setEscapeButton(QMessageBox::No);
    const int clicked = box->exec();
    // A box that went with its owner counts as closed.
    const bool yes = box && clicked == QMessageBox::Yes;
    delete box.data();
    if (!yesNo)
        return IDOK;
    return yes ? IDYES : IDNO;
}

} // namespace

int ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                   unsigned int type)
{
    if (MessageBoxRecorder* recorder = activeRecorder) {
        recorder->calls_.push_back({owner, text, caption, type});
        // Copies: the action may show boxes of its own, or replace itself.
        if (auto action = recorder->whileShown_)
            action(MessageBoxCall(recorder->calls_.back()));
        return recorder->answer_;
    }
    return ShowQtBox(owner, text, caption, type);
}

MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer), outer_(activeRecorder)
{
    activeRecorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() { activeRecorder = outer_; }
