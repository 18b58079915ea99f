#pragma once

#include "ChildTemplates.h"
#include "IECtrlFram.h"
#include "MessageLayer.h"

#include <QPointer>

#include <array>
#include <functional>

class QString;

// The maker's pages: the customer centre and the consulting page, each in
// at most one web-page frame that stays open until the user closes it (a
// new session keeps it), and the manual and the site's home page, which the
// user's browser opens. The customer centre is the page of the organisation
// signed in to: an open one follows a sign-in to another organisation.
// An address that cannot be made (no site set) opens nothing.
class WebPages {
public:
    // Opens a single-instance child window of the kind with the title, or
    // brings the open one to the front; null when it cannot be made.
    using OpenWindow = std::function<CVornChildFrame*(QPointer<CVornChildFrame>& window, ChildKind kind,
                                                      const QString& title)>;

    explicit WebPages(OpenWindow open) : open_(std::move(open)) {}

    // 32899 the customer centre, 32900 the manual, 32901 and 32903 the
    // consulting page, 34112 the home page; any other command does nothing.
    void OnCommand(unsigned int id);
    // WM_OPEN_SALES_PAGE and WM_WEB_FRAME_CLOSED; false for any other.
    bool OnMessage(const Message& message);
    // After a sign-in was adopted: an open page whose address changed with
    // the session (the customer centre of another organisation) loads the
    // page of now, where it is; one that still shows it is left as it is.
    void FollowSession();

private:
    void Open(CIECtrlFram::PageType type);
    void Follow(CIECtrlFram::PageType type);
    static std::size_t Index(CIECtrlFram::PageType type) { return type == CIECtrlFram::kCustomerCentre ? 0 : 1; }

    OpenWindow open_;
    // The customer centre's frame, then the consulting page's; each lets
    // go of its frame when the frame goes.
    std::array<QPointer<CVornChildFrame>, 2> frames_;
    // The address each open frame was last loaded with.
    std::array<QUrl, 2> addresses_;
};
