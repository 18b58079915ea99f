#include "DialogLoader.h"

#include "DBConnection.h"
#include "DBSession.h"
#include "Messages.h"
#include "MySql.h"

#include <string>
#include <vector>

DialogLoader::~DialogLoader() { thread_.Join(INFINITE); }

bool DialogLoader::LoadFingerprintNames(HWND dialog)
{
    return thread_.Start(&DialogLoader::FingerprintNamesThread, this, dialog);
}

bool DialogLoader::LoadGroupUrls(HWND dialog, int projectid)
{
    return thread_.Start(&DialogLoader::GroupUrlsThread, this, dialog, projectid);
}

void DialogLoader::FingerprintNamesThread(HWND dialog)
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

void DialogLoader::GroupUrlsThread(HWND dialog, int projectid)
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
