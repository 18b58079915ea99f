#pragma once

#include "VornChildFrame.h"

#include <QUrl>

class QWebEngineView;

// The web-page frame: one page of the maker's administration server (the
// customer centre or the consulting page) in an embedded browser that fills
// the frame. The browser keeps its sandbox, grants no permission, shows
// http and https pages only and opens no other window.
class CIECtrlFram : public CVornChildFrame {
public:
    enum PageType { kNoPage = 0, kCustomerCentre = 1, kConsultingPage = 2 };

    explicit CIECtrlFram(HWND mainFrame);
    // Posts WM_WEB_FRAME_CLOSED (wParam the page type) to the main frame.
    ~CIECtrlFram() override;

    void SetPageType(PageType type) { pageType_ = type; }
    PageType GetPageType() const { return pageType_; }

    // The first call makes the browser and loads the address; false, and
    // nothing made, for an address other than http(s), and for every later
    // call.
    bool Navigate(const QUrl& url);
    // Loads another http(s) address into the browser Navigate made, for a
    // page whose address changed with the session; false, and nothing
    // loaded, before Navigate or for any other address.
    bool LoadAnew(const QUrl& url);

    // Null until Navigate made it.
    QWebEngineView* Browser() const { return browser_; }

private:
    QWebEngineView* browser_ = nullptr;
    PageType pageType_ = kNoPage;
};
