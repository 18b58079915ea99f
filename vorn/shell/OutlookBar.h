#pragma once

#include "MessageLayer.h"

#include <QWidget>

#include <vector>

class QButtonGroup;
class QStackedWidget;
class QVBoxLayout;

// The navigation bar: pages stacked above a column of page buttons. Every
// change of the active page is told to the owner window, with whether the
// user chose the page (lParam 1) or the program showed it (0).
class COutlookBar : public QWidget {
public:
    explicit COutlookBar(QWidget* parent = nullptr);

    void SetOwner(HWND owner) { owner_ = owner; }
    // Adds a page and its button; the page's index.
    int AddPage(QWidget* page, const QString& label, const QIcon& icon);
    void RemovePage(QWidget* page);
    int PageCount() const;
    int ActivePage() const;
    // Makes the page the shown one; the owner hears of it when it changed.
    void SetActivePage(int index);
    // The same as the user's click on the page's button.
    void ChoosePage(int index);
    QString PageLabel(int index) const;

private:
    void ShowPage(int index, bool chosenByUser);

    HWND owner_ = kNoWindow;
    QStackedWidget* pages_;
    QVBoxLayout* buttons_;
    QButtonGroup* group_;
};
