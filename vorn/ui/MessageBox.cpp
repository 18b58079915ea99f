#include "MessageBox.h"

#include <QMessageBox>
#include <QString>

namespace {

// Boxes are a UI-thread affair, so the newest recorder needs no lock.
MessageBoxRecorder* activeRecorder = nullptr;

constexpr unsigned int kButtonsMask = 0xF;

int ShowQtBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
              unsigned int type)
{
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromStdWString(caption));
    // The texts are plain; a "<" in one must not turn it into markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdWString(text));
    if ((type & kButtonsMask) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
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
