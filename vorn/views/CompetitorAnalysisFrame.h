#pragma once

#include "CompetitorModel.h"
#include "ResultListFrame.h"

// The competitor view: for the domain chosen in the main frame's domain
// list, every keyword for which it ranks (CompetitorModel), in result list
// 337. It has no thread: the main frame's loader posts each load's rows to
// its handle (WM_COMPETITOR_ROWS_LOADED), and only the UI thread touches
// the rows. It shows only the rows of the domain asked for last: the rows
// before go when it is asked for, an answer to an earlier request is
// dropped, and a load that failed is told and leaves the view empty.
class CCompetitorAnalysisFrame : public CResultListFrame {
public:
    // Null, after telling the user, when the result list cannot be made.
    static CCompetitorAnalysisFrame* Create(HWND mainFrame);

    // A load's rows replace the shown ones, in the remembered sort order.
    void SetRows(std::vector<CompetitorRow> rows, bool natural);
    void ClearRows();
    // Another domain's rows are asked for: the view empties and waits for
    // the answer to the request number returned.
    int AwaitRows();

    // The keywords of the selected rows, one a line, as Unicode text.
    void CopySelectedKeywords();

    int ResultCount() const override { return model_.Count(); }

    const CompetitorModel& Model() const { return model_; }

protected:
    LRESULT WindowProc(Message& message) override;

private:
    explicit CCompetitorAnalysisFrame(HWND mainFrame);
    void AddColumns();
    void Refresh();
    void OnSort(int code);
    void OnRowsLoaded(Message& message);

    CompetitorModel model_;
    int awaitedRequest_ = 0;
};
