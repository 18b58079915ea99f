/*
 * Answers query sheets for a test, with no one at the keyboard. A 1 ms timer looks at the active
 * modal widget on each tick. When that widget is a visible CHighColorPropertySheet, the timer
 * appends the sheet's current page, that page's URL text and the ranking keywords to opened, and
 * then runs answer on the sheet. A sheet that answer leaves open is rejected, so a test never
 * waits on it. ConfirmUrls and ConfirmRanked are ready-made answers that fill one page and press
 * OK.
 */
#pragma once

#include "HighColorPropertySheet.h"
#include "InclusionQueryInput.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// Answers every query sheet that opens while it lives with `answer`, which
// fills it and confirms or cancels; what the sheet opened with is kept.
class SheetAnswer {
public:
    struct Opened {
        int page;
        QString urls;      // the edit of that page
        QString keywords;  // on the page 排名
    };

    explicit SheetAnswer(std::function<void(CHighColorPropertySheet&)> answer)
    {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
            auto* sheet = dynamic_cast<CHighColorPropertySheet*>(QApplication::activeModalWidget());
            if (!sheet || !sheet->isVisible())
                return;
            // The URL text comes from the rank page's own edit when that page is current, and from
            // the URL page otherwise, so each record shows what the opened page held.
            const bool rank = sheet->Tabs()->currentIndex() == CHighColorPropertySheet::kRankPage;
            opened.push_back({sheet->Tabs()->currentIndex(),
                              (rank ? sheet->RankPage()->UrlEdit() : sheet->UrlPage()->UrlEdit())->toPlainText(),
                              sheet->RankPage()->KeywordEdit()->toPlainText()});
            answer(*sheet);
            if (sheet->isVisible())
                sheet->reject();
        });
        poll_.start();
    }

    std::vector<Opened> opened;

private:
    QTimer poll_;
};

inline void ConfirmUrls(CHighColorPropertySheet& sheet, const std::wstring& urls)
{
    sheet.Tabs()->setCurrentIndex(CHighColorPropertySheet::kUrlPage);
    sheet.UrlPage()->UrlEdit()->SetText(urls);
    sheet.OkButton()->click();
}

inline void ConfirmRanked(CHighColorPropertySheet& sheet, const std::wstring& urls, const std::wstring& keywords)
{
    sheet.Tabs()->setCurrentIndex(CHighColorPropertySheet::kRankPage);
    sheet.RankPage()->UrlEdit()->SetText(urls);
    sheet.RankPage()->KeywordEdit()->SetText(keywords);
    sheet.OkButton()->click();
}
