#include "RefusedUpdateNotice.h"

#include "CodePage.h"
#include "Log.h"
#include "MessageBox.h"
#include "ProfileSettings.h"
#include "ProgramFolder.h"
#include "UpdateManifest.h"

#include <utility>

namespace {

constexpr std::pair<RefusalKind, const wchar_t*> kWhyRefused[] = {
    {RefusalKind::NoKey, L"升级程序没有内置开发商的密钥，无法验证升级"},
    {RefusalKind::ManifestUnavailable, L"未能取得升级说明（网络或服务器不可用）"},
    {RefusalKind::ManifestUnsigned, L"升级说明没有开发商的有效签名"},
    {RefusalKind::ManifestInvalid, L"升级说明的内容无效"},
    {RefusalKind::NotNewer, L"该版本不比已安装的版本新"},
    {RefusalKind::PackageMismatch, L"下载的安装包与升级说明不符（大小或 SHA-256 校验值不一致），可能已损坏或被篡改"},
    {RefusalKind::DownloadFailed, L"未能下载安装包（网络或服务器不可用）"},
    {RefusalKind::InstallFailed, L"无法在程序目录中安装"},
};

const wchar_t* WhyRefused(RefusalKind kind)
{
    for (const auto& [known, why] : kWhyRefused)
        if (known == kind)
            return why;
    return L"";
}

} // namespace

std::wstring RefusedUpdateText(const RefusedUpdate& refused)
{
    const std::wstring version =
        IsVersionNumber(refused.version) ? L" " + codepage::Utf8ToWide(refused.version) + L" 版" : L"";
    return L"升级" + version + L"未完成，程序仍为原来的版本。\n原因：" + WhyRefused(refused.refusal.kind) + L"。\n" +
           (refused.HoldsForManifest() ? L"开发商发布新的升级之前，不再尝试此升级。"
                                       : L"下次启动时将再次检查升级。");
}

void TellRefusedUpdateOnce(const std::string& program)
{
    const std::optional<RefusedUpdate> refused = ReadRefusedUpdate(program);
    if (!refused || refused->run == profile::ToldUpdateRefusal())
        return;
    // Noted first: a start that ends while the box is up does not tell it again.
    profile::SetToldUpdateRefusal(refused->run);
    WriteLog(__FILE__, __LINE__, "update refused: %s", refused->refusal.reason.c_str());
    ShowMessageBox(nullptr, RefusedUpdateText(*refused), L"提示");
}

void TellRefusedUpdateOnce()
{
    TellRefusedUpdateOnce(platform::ProgramFolder() + "/" + kUpdateProgramName);
}
