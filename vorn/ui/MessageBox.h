#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Message boxes of the program: a modal box with a text, a caption and
// either an OK button or Yes and No buttons. Everything that tells the user
// something in a box goes through ShowMessageBox, so tests can see it.

inline constexpr unsigned int MB_OK = 0x0;
inline constexpr unsigned int MB_YESNO = 0x4;

inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// One box as it was asked for.
struct MessageBoxCall {
    QWidget* owner = nullptr;
    std::wstring text;
    std::wstring caption;
    unsigned int type = MB_OK;
};

// Shows the box on the UI thread and waits for the user: IDOK, or IDYES /
// IDNO for MB_YESNO (closing a Yes/No box answers IDNO). Without an owner
// the box belongs to no window; an empty caption shows the application name.
int ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                   unsigned int type = MB_OK);

// For tests: while one lives, boxes are not shown but recorded and answered
// with the answer it holds. Recorders nest; the newest one answers. What is
// set with WhileShown runs before each answer, as queued messages run while
// a real box is up.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void SetAnswer(int answer) { answer_ = answer; }
    void WhileShown(std::function<void(const MessageBoxCall&)> action) { whileShown_ = std::move(action); }
    const std::vector<MessageBoxCall>& Calls() const { return calls_; }

private:
    friend int ShowMessageBox(QWidget*, const std::wstring&, const std::wstring&, unsigned int);

    int answer_;
    std::vector<MessageBoxCall> calls_;
    std::function<void(const MessageBoxCall&)> whileShown_;
    MessageBoxRecorder* outer_;
};
