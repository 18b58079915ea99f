// How a failed write is told: the box's first line follows the failure's
// reason, and a write refused for the account's rights asks for a new
// sign-in.
#include "AppTitle.h"
#include "FailureNotice.h"
#include "MessageBox.h"
#include "MySql.h"

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kDuplicateLogin[] = L"保存账号失败（登录名可能已存在），请检查后重试！";

// The reasons of a refused 新建账户: each opens the box with its own line,
// except a duplicate login and other failures, which the command's text was
// written for.
TEST(FailureNotice, TheFirstLineFollowsTheReason)
{
    const struct {
        const char* reason;
        int code;
        const wchar_t* headline;
    } reasons[] = {
        {"duplicate login", 1062, kDuplicateLogin},
        {"department gone", kRecordGoneError, L"新建账户“sunyue”失败："},
        {"last administrator", kLastAdministratorError, L"新建账户“sunyue”失败："},
        {"lock wait time-out", 1205, L"新建账户“sunyue”失败："},
        {"deadlock", 1213, L"新建账户“sunyue”失败："},
        {"connection lost", 2013, kDuplicateLogin},
    };
    for (const auto& [reason, code, headline] : reasons)
        EXPECT_EQ(FailureHeadline({L"新建账户“sunyue”", "", code}, kDuplicateLogin), headline) << reason;
}

TEST(FailureNotice, AnAccountThatLostItsRightsIsToldByNameAndOfferedTheSignIn)
{
    MessageBoxRecorder boxes;
    int offers = 0;
    SetSignInOffer([&] { ++offers; });
    TellFailure(nullptr, {L"创建部门“幽灵部门”", "whatever the server said", kRightsGoneError}, kDuplicateLogin,
                kAppTitle);
    SetSignInOffer({});
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"您的账户已被删除或已不再是管理员，无法保存“创建部门“幽灵部门””，请重新登录。");
    EXPECT_EQ(offers, 1);

    TellFailure(nullptr, {L"创建部门“幽灵部门”", "refused", 1644});
    EXPECT_EQ(offers, 1) << "other failures offer nothing";
}

} // namespace
