#pragma once

#include "CompetitorJobs.h"
#include "DomainCountModel.h"
#include "MessageLayer.h"

#include <QPointer>

#include <functional>

class CSkinListCtrl;
class CVornChildFrame;
class LogLineQueue;
class QWidget;
struct FrameSession;

// The main frame's side of the competitor view: the domain list (336) of
// the navigation page "推广分析" with every domain and its number of
// rankings, and the rows of the domain clicked in it, shown in the
// competitor view. Both loads run on CompetitorJobs' threads; the counts
// come back to the frame tagged with the session generation they were
// started for (lParam), and an older one is dropped. Rows go straight to
// the view that was open when they were asked for: a view closed by a
// reset takes none. A load that fails is told with its reason.
class CompetitorPane {
public:
    // What the frame lends: its handle (the counts' receiver) and widget
    // (the owner of failure boxes), the log the failures go to, the shared
    // session, the rank mode (1 natural, 0 promotion), the competitor view
    // while it is open, and the way to open it or bring it to the front
    // (null when it cannot be made).
    struct Host {
        HWND frame;
        QWidget* owner;
        LogLineQueue& log;
        const FrameSession& session;
        const int& rankMode;
        const QPointer<CVornChildFrame>& view;
        std::function<CVornChildFrame*()> openView;
    };

    CompetitorPane(Host host, CSkinListCtrl& list);

    // "查看平台": counts the rankings of the current rank mode per domain,
    // unless a count runs.
    void CountDomains();
    // The session begins: the list shows nothing.
    void Clear();
    // The session ends: the list shows nothing and forgets its sort.
    void Reset();

    // WM_DOMAIN_STATS_LOADED, and WM_LIST_SORT and WM_LIST_ITEM_CLICKED
    // of the domain list; false for any other message.
    bool OnMessage(Message& message);

private:
    void OnCountsLoaded(Message& message);
    void OnSort(int code);
    void OnDomainClicked();
    void Refresh();

    Host host_;
    CSkinListCtrl& list_;
    DomainCountModel model_;
    CompetitorJobs jobs_;
};
