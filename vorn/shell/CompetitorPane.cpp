#include "CompetitorPane.h"

#include "CompetitorAnalysisFrame.h"
#include "FrameSession.h"
#include "Messages.h"
#include "SkinListCtrl.h"

CompetitorPane::CompetitorPane(Host host, CSkinListCtrl& list) : host_(std::move(host)), list_(list)
{
    list_.ShowModel(model_);
}

void CompetitorPane::CountDomains()
{
    jobs_.LoadDomainCounts(host_.rankMode != 0, host_.frame, host_.session.generation);
}

void CompetitorPane::Clear()
{
    model_.Clear();
    Refresh();
}

// The next session's counts come in load order, under a header without an
// arrow whose first click sorts ascending.
void CompetitorPane::Reset()
{
    model_.Sort(RowOrder::kNoSort);
    list_.ForgetSort();
    Clear();
}

bool CompetitorPane::OnMessage(Message& message)
{
    switch (message.id) {
    case WM_DOMAIN_STATS_LOADED: OnCountsLoaded(message); return true;
    case WM_LIST_SORT: OnSort(int(message.wParam)); return true;
    case WM_LIST_ITEM_CLICKED: OnDomainClicked(); return true;
    default: return false;
    }
}

// A failed count shows an empty list; either way the view's rows, which
// belong to the counts of before, go.
void CompetitorPane::OnCountsLoaded(Message& message)
{
    if (int(message.lParam) != host_.session.generation)
        return;
    auto* counts = message.Payload<std::vector<DomainCount>>();
    model_.SetCounts(counts ? std::move(*counts) : std::vector<DomainCount>{});
    Refresh();
    if (auto* view = dynamic_cast<CCompetitorAnalysisFrame*>(host_.view.data()))
        view->ClearRows();
}

void CompetitorPane::OnSort(int code)
{
    model_.Sort(code);
    Refresh();
}

// The domain is the one the list shows current, which the click made so:
// the row position of the click may name another domain once a re-sort or
// a new count came in between. The view comes up even when the domain went
// meanwhile (a new count); a domain's rows follow the rank mode of the
// moment.
void CompetitorPane::OnDomainClicked()
{
    CVornChildFrame* view = host_.openView();
    const std::optional<int> clicked = list_.CurrentId();
    const std::optional<std::string> domain = clicked ? model_.DomainOf(*clicked) : std::nullopt;
    if (view && domain)
        jobs_.LoadDomainRows(*domain, host_.rankMode != 0, view->Handle(), host_.session.generation);
}

void CompetitorPane::Refresh()
{
    list_.SetItemCount(model_.Count());
}
