#include "WebPages.h"

#include "CommandRules.h"
#include "Messages.h"
#include "Session.h"
#include "ShellOpen.h"
#include "SiteAddresses.h"

namespace {

QUrl AddressOf(CIECtrlFram::PageType type)
{
    return type == CIECtrlFram::kCustomerCentre ? site::CustomerCentreUrl(GetSessionGroupId())
                                                : site::ConsultingPageUrl();
}

QString TitleOf(CIECtrlFram::PageType type)
{
    return type == CIECtrlFram::kCustomerCentre ? QStringLiteral("用户中心") : QStringLiteral("软件咨询");
}

} // namespace

void WebPages::OnCommand(unsigned int id)
{
    switch (id) {
    case command::kCustomerCentre: Open(CIECtrlFram::kCustomerCentre); break;
    case command::kConsulting:
    case command::kConsultingButton: Open(CIECtrlFram::kConsultingPage); break;
    case command::kManual: ShellOpen(site::ManualUrl()); break;
    case command::kHomePage: ShellOpen(site::HomePageUrl()); break;
    default: break;
    }
}

// A closed frame's pointer let go of it as the frame went: its message
// leaves nothing to clear, and must not clear a frame opened since.
bool WebPages::OnMessage(const Message& message)
{
    if (message.id == WM_OPEN_SALES_PAGE)
        Open(CIECtrlFram::kConsultingPage);
    return message.id == WM_OPEN_SALES_PAGE || message.id == WM_WEB_FRAME_CLOSED;
}

// An open page comes to the front, showing the address of the moment; a new
// frame is navigated once, to that address.
void WebPages::Open(CIECtrlFram::PageType type)
{
    QPointer<CVornChildFrame>& frame = frames_[Index(type)];
    const bool opening = !frame;
    const QUrl address = opening ? AddressOf(type) : QUrl();
    if (opening && address.isEmpty())
        return;
    auto* page = dynamic_cast<CIECtrlFram*>(open_(frame, ChildKind::WebPage, TitleOf(type)));
    if (!page)
        return;
    if (!opening) {
        Follow(type);
        return;
    }
    page->SetPageType(type);
    page->Navigate(address);
    addresses_[Index(type)] = address;
}

void WebPages::FollowSession()
{
    Follow(CIECtrlFram::kCustomerCentre);
    Follow(CIECtrlFram::kConsultingPage);
}

// An address that cannot be made now (the site unset meanwhile) leaves the
// page as it is.
void WebPages::Follow(CIECtrlFram::PageType type)
{
    auto* page = dynamic_cast<CIECtrlFram*>(frames_[Index(type)].data());
    const QUrl address = AddressOf(type);
    if (!page || address.isEmpty() || address == addresses_[Index(type)])
        return;
    if (page->LoadAnew(address))
        addresses_[Index(type)] = address;
}
