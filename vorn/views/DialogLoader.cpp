/*
 * Starts each dialog load on a CWorkerThread and posts its outcome to the dialog's handle, with
 * wParam 0 and no payload when the database throws.
 */
#include "DialogLoader.h"

#include "DBConnection.h"
#include "DBSession.h"
#include "Messages.h"
#include "MySql.h"

#include <string>
#include <vector>

namespace {

void LoadFingerprintNamesFor(HWND dialog)
{
    std::vector<std::string> names;
    try {
        CDBSession().getFingerprints(names);
    } catch (const CMySQLError&) {
        PostMessage(dialog, WM_FINGERPRINT_NAMES_LOADED, 0);
        return;
    }
    PostMessage(dialog, WM_FINGERPRINT_NAMES_LOADED, 1, 0, MakePayload(std::move(names)));
}

void LoadGroupUrlsFor(HWND dialog, int projectid)
{
    std::string urls;
    try {
        urls = CDBConnection().getGroupUrl(projectid);
    } catch (const CMySQLError&) {
        PostMessage(dialog, WM_GROUP_URLS_LOADED, 0);
        return;
    }
    PostMessage(dialog, WM_GROUP_URLS_LOADED, 1, 0, MakePayload(std::move(urls)));
}

} // namespace

// JoinLater keeps this destructor from waiting in place on a load still reading the database.
DialogLoader::~DialogLoader() { thread_.JoinLater(); }

bool DialogLoader::LoadFingerprintNames(HWND dialog)
{
    // The lambda captures only the handle, so a started load needs nothing from this object; the
    // bool reports whether it started.
    return thread_.StartAsWork([dialog] { LoadFingerprintNamesFor(dialog); });
}

bool DialogLoader::LoadGroupUrls(HWND dialog, int projectid)
{
    return thread_.StartAsWork([dialog, projectid] { LoadGroupUrlsFor(dialog, projectid); });
}
