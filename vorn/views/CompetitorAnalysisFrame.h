#pragma once

#include "CompetitorModel.h"
#include "ResultListFrame.h"

// The competitor view: for the domain chosen in the main frame's domain
// list, every keyword for which it ranks (CompetitorModel), in result list
// 337. It has no thread: the main frame's loader posts each load's rows to
// its handle (WM_COMPETITOR_ROWS_LOADED), and only the UI thread touches
// the rows.
class CCompetitorAnalysisFrame : public CResultListFrame {
public:
    // Null, after telling the user, when the result list cannot be made.
    static CCompetitorAnalysisFrame* Create(HWND mainFrame);

    // A load's rows replace the shown ones, in the remembered sort order.
    void SetRows(std::vector<CompetitorRow> rows, bool natural);
    void ClearRows();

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
};
