// "绩效考核" from the main window: the demo's category scored against the
// demo's first rule, chosen in the rule list, with a picture of the result;
// opened again, the dialog shows that result.
#include "ArrivalCount.h"
#include "DemoSteps.h"
#include "DemoWorld.h"
#include "MainFrm.h"
#include "Messages.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "MyRibbonBar.h"
#include "SetScore.h"
#include "TreeListCtrl.h"
#include "VornApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

constexpr unsigned int kScoring = 32839;
constexpr auto kLimit = std::chrono::seconds(60);  // only catches a hang

// The verdict of each keyword row, by keyword.
std::map<QString, QString> Verdicts(const CTreeListCtrl& tree)
{
    std::map<QString, QString> verdicts;
    for (int c = 0; c < kRuleClassCount; ++c) {
        QTreeWidgetItem* root = tree.topLevelItem(c);
        for (int i = 0; i < root->childCount(); ++i)
            verdicts[root->child(i)->text(0)] = root->child(i)->text(3);
    }
    return verdicts;
}

TEST(Scoring, TheDemoCategoryScoredByTheFirstRule)
{
    REQUIRE_STACK(env);
    DemoWorld world(env);
    MessageBoxRecorder boxes;
    CVornApp app;
    ASSERT_TRUE(app.InitInstance());
    {
        DemoSteps steps(app, boxes);
        ASSERT_TRUE(steps.SignIn(DemoWorld::kGroupId, DemoWorld::kAccount, DemoWorld::kPassword)) << steps.Failure();
        ASSERT_TRUE(steps.OpenCategory(QString::fromUtf8(DemoWorld::kCategory))) << steps.Failure();
    }

    // The category has not been searched yet, so no keyword has a check to
    // judge: none gets a verdict, and none qualifies. 月度考核标准
    // 50*5*1*5|30*3*1*3|20*2*0*2|: no important one qualifies (50 - 5 x 5),
    // no secondary one (30 - 3 x 3), and the ordinary ones count their base
    // alone (20).
    QString score;
    std::map<QString, QString> verdicts;
    ModalWatch<CSetScore> scoring([&](CSetScore& dialog) {
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsLoaded(); }, kLimit));
        ModalWatch<CSelectStandard> rules([](CSelectStandard& list) {
            ASSERT_TRUE(PumpUntil([&] { return list.List()->topLevelItemCount() > 0; }, kLimit));
            PickRule(list, 0);
            list.accept();
        });
        dialog.OnChooseRule();
        dialog.OnScore();
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsScored(); }, kLimit));
        score = dialog.ResultText()->text();
        verdicts = Verdicts(*dialog.Tree());
        QDir().mkpath(QStringLiteral(VORN_ARTEFACT_DIR));
        EXPECT_TRUE(dialog.grab().save(QStringLiteral(VORN_ARTEFACT_DIR "/scored-category.png")));
        dialog.OnClose();
    });
    app.MainFrame()->Ribbon()->Action(kScoring)->trigger();

    EXPECT_EQ(score, QStringLiteral("66"));
    EXPECT_EQ(verdicts, (std::map<QString, QString>{{QStringLiteral("北京种植牙"), QString()},
                                                    {QStringLiteral("种植牙价格"), QString()},
                                                    {QStringLiteral("种植牙多少钱一颗"), QString()},
                                                    {QStringLiteral("北京种植牙哪家好"), QString()},
                                                    {QStringLiteral("半口种植牙"), QString()},
                                                    {QStringLiteral("全口种植牙费用"), QString()}}));

    // The same category again: the kept score comes back with its verdicts.
    QString scoreAgain;
    std::map<QString, QString> verdictsAgain;
    ModalWatch<CSetScore> reopened([&](CSetScore& dialog) {
        EXPECT_TRUE(PumpUntil([&] { return !dialog.ResultText()->text().isEmpty(); }, kLimit));
        scoreAgain = dialog.ResultText()->text();
        verdictsAgain = Verdicts(*dialog.Tree());
        dialog.reject();
    });
    app.MainFrame()->Ribbon()->Action(kScoring)->trigger();
    EXPECT_EQ(scoreAgain, score);
    EXPECT_EQ(verdictsAgain, verdicts);
    EXPECT_TRUE(boxes.Calls().empty());

    // Another administrator sets the ordinary base to 0: the kept 66 is no
    // longer the rule's, and 评分 scores with the rule as stored now.
    world.Database().Exec("update rule set rulecontent='50*5*1*5|30*3*1*3|0*2*0*2|' where ruleid=1");
    QString shownAtOpening = QStringLiteral("?");
    QString rescored;
    ModalWatch<CSetScore> changed([&](CSetScore& dialog) {
        ArrivalCount ruleRead(WM_DLG_RESULT3);
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsLoaded() && ruleRead.count == 1; }, kLimit));
        QTest::qWait(20);
        shownAtOpening = dialog.ResultText()->text();
        dialog.OnScore();
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsScored() && !dialog.ResultText()->text().isEmpty(); }, kLimit));
        rescored = dialog.ResultText()->text();
        dialog.OnClose();
    });
    app.MainFrame()->Ribbon()->Action(kScoring)->trigger();
    EXPECT_EQ(shownAtOpening, QString());
    EXPECT_EQ(rescored, QStringLiteral("46"));

    // Deleted since: refused by its name, and no rule stays chosen.
    world.Database().Exec("delete from rule where ruleid=1");
    std::wstring ruleAfter = L"?";
    ModalWatch<CSetScore> deleted([&](CSetScore& dialog) {
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsLoaded(); }, kLimit));
        dialog.OnScore();
        ASSERT_TRUE(PumpUntil([&] { return !boxes.Calls().empty() && dialog.IsScored(); }, kLimit));
        ruleAfter = dialog.RuleContent();
        dialog.OnClose();
    });
    app.MainFrame()->Ribbon()->Action(kScoring)->trigger();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"评分规则“月度考核标准”已被删除，请重新选择规则！");
    EXPECT_EQ(ruleAfter, L"");
    app.ExitInstance();
}

} // namespace
