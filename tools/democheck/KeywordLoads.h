#pragma once

#include "MessageLayer.h"

#include <QObject>
#include <QPointer>

#include <map>

class CVornChildFrame;

// Watches the keyword-list loads that monitors report to the main frame
// (WM_KEYWORDS_LOADED), without handling them: how many each monitor
// reported, and how many the watched monitor reported while it was not
// running. A monitor does not reload during a run, so a load it reports
// while idle after a start is the reload that ends the run.
class KeywordLoads final : public QObject {
public:
    // Watches every event of the application from here on.
    explicit KeywordLoads(HWND mainFrame);
    ~KeywordLoads() override;

    void Watch(CVornChildFrame* monitor) { watched_ = monitor; }
    int Loads(const CVornChildFrame* monitor) const;
    int IdleLoads() const { return idleLoads_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    const HWND mainFrame_;
    std::map<LPARAM, int> loads_;
    QPointer<CVornChildFrame> watched_;
    int idleLoads_ = 0;
};
