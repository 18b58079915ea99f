#pragma once

#include "MessageLayer.h"

#include <QWidget>

#include <vector>

class QButtonGroup;
class QStackedWidget;
class QVBoxLayout;

// The navigation bar: pages stacked above a column of page buttons. Every
// change of the active page is told to the owner window.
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
    QString PageLabel(int index) const;

private:
    HWND owner_ = kNoWindow;
    QStackedWidget* pages_;
    QVBoxLayout* buttons_;
    QButtonGroup* group_;
};
