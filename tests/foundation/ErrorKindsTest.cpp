// The one table that puts database and tunnel errors in words.
#include "ErrorKinds.h"
#include "MySql.h"
#include "SignIn.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ErrorKinds, EachKindHasItsSentence)
{
    // Lists, for each kind, every code that maps to it and the opening of the sentence they share.
    const struct {
        std::vector<int> codes;
        const wchar_t* starts;
    } kinds[] = {
        {{2002, 2003, 2006, 2013, kTunnelClosedError}, L"无法连接数据库"},
        {{1045}, L"数据库拒绝了登录"},
        {{1040}, L"数据库的连接数已满"},
        {{1205}, L"等待其他用户的操作释放数据超时"},
        {{1213}, L"与其他用户同时进行的操作冲突"},
        {{1062}, L"数据库中已有相同的记录"},
        {{1146, 1054}, L"数据库中缺少所需的表或列"},
        {{kTunnelRefusedError}, L"SSH 隧道拒绝了"},
        {{kRightsGoneError}, L"您的账户已被删除或已不再是管理员"},
    };
    std::set<std::wstring> sentences;
    for (const auto& [codes, starts] : kinds) {
        for (int code : codes)
            EXPECT_TRUE(ErrorKindSentence(code).starts_with(starts)) << code;
        sentences.insert(ErrorKindSentence(codes.front()));
    }
    // One sentence per kind goes into the set. If two kinds shared a sentence the set would be
    // smaller than the table.
    EXPECT_EQ(sentences.size(), std::size(kinds)) << "every kind says something of its own";
}

TEST(ErrorKinds, OtherCodesGetTheirSidesSentenceAndOurOwnTextsNone)
{
    // Codes in no kind fall back by range: 1406 gets the database's refusal sentence and 2026 the
    // communication sentence.
    EXPECT_EQ(ErrorKindSentence(1406), L"数据库拒绝执行该操作。");  // data too long
    EXPECT_EQ(ErrorKindSentence(2026), L"与数据库通信时出错。");    // an SSL error of the client
    // Texts of the program's own already say in Chinese what happened.
    for (int code : {0, kRecordGoneError, kSignInEndedError, kLastAdministratorError})
        EXPECT_EQ(ErrorKindSentence(code), L"") << code;
}

TEST(ErrorKinds, TheSentenceComesFirstWithTheServersTextUnderIt)
{
    // The sentence comes first and the server's text follows after a newline. With no server text
    // only the sentence remains, and with no sentence only the text.
    EXPECT_EQ(ErrorReasonText(2013, L"Lost connection to server during query"),
              ErrorKindSentence(2013) + L"\nLost connection to server during query");
    EXPECT_EQ(ErrorReasonText(2013, L""), ErrorKindSentence(2013));
    EXPECT_EQ(ErrorReasonText(kRecordGoneError, L"分类已被删除"), L"分类已被删除");
}

} // namespace
