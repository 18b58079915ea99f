#pragma once

#include "MessageLayer.h"

#include <QPointer>

#include <string>

class CCaptionBar;
class CStoreUrlManagerFram;
class CVornChildFrame;
class QWidget;

// The main frame's side of the inclusion check: the one inclusion window,
// the ribbon's start, stop, import and export commands that act on it, the
// query sheet whose texts and page are kept from one use to the next, and
// the caption bar that shows the summary of a finished check. Commands
// without an open inclusion window do nothing; rows confirmed in the sheet
// without one are dropped.
class InclusionCommands {
public:
    static constexpr unsigned int kStart = 32861;
    static constexpr unsigned int kStop = 32862;
    static constexpr unsigned int kImport = 32863;
    static constexpr unsigned int kExport = 32864;

    // What the frame lends: the owner of the sheet and the caption bar.
    struct Host {
        QWidget* owner;
        CCaptionBar& captionBar;
    };

    explicit InclusionCommands(Host host);

    static bool IsCommand(unsigned int id) { return id >= kStart && id <= kExport; }
    // Gives a newly made inclusion window its title; the report's default
    // name starts with it.
    static void Entitle(CVornChildFrame& frame);

    // The open inclusion window; none while it closes.
    CVornChildFrame* Frame() const;
    // Filled when the frame opens the window, cleared by its closed message.
    QPointer<CVornChildFrame>& FramePointer() { return frame_; }

    void OnCommand(unsigned int id);
    // WM_SHOW_CAPTION_TEXT; false for any other message.
    bool OnMessage(Message& message);
    // Back on the inclusion category: the bar shows the summary of the open
    // window's last finished check again; without one it is left as it is.
    void ShowSummary();
    // The bar is shown by hand: it holds that summary, or nothing.
    void FillCaption();
    // The session ends: a running check stops, the window closes and the
    // sheet forgets its texts and page.
    void Reset();

private:
    CStoreUrlManagerFram* Check() const;
    void Start(CStoreUrlManagerFram& check);
    // The bar goes empty and hidden.
    void TakeSummaryDown();
    void ImportLinks();
    std::wstring Summary() const;
    void SetCaption(const std::wstring& marked);

    Host host_;
    QPointer<CVornChildFrame> frame_;
    std::wstring urlText_;
    std::wstring keywordText_;
    int sheetPage_;
};
