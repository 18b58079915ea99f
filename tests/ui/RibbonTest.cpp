/*
 * Tests the ribbon built from the program's embedded layout and the table of visual looks.
 * ProgramLayout parses the XML resource, and each RibbonBar test builds a bar from it and checks
 * categories by index, actions by command id and label, calls to the command handler, enabled and
 * checked states, and which categories may become active. A malformed layout gives an empty
 * optional. Each offered look number has its own style sheet, and an unknown number gets the sheet
 * of look 215.
 */
#include "RibbonBar.h"
#include "VisualStyles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

// A failed open or parse is reported as a test failure, but an empty RibbonLayout is still
// returned, so the caller goes on and its own checks fail instead of value() throwing.
RibbonLayout ProgramLayout()
{
    QFile file(QStringLiteral(":/vorn/ribbon.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto layout = ParseRibbonLayout(file.readAll());
    EXPECT_TRUE(layout.has_value());
    return layout.value_or(RibbonLayout{});
}

TEST(RibbonLayout, HoldsEveryCategoryInIndexOrder)
{
    RibbonBar ribbon(ProgramLayout());
    const QStringList expected = {"文件",     "首页",         "关键词覆盖率", "媒体平台",
                                  "收录检测", "集团项目设置", "账户管理"};
    // Seven categories, indexed 0 to 6 in the order of this list.
    ASSERT_EQ(ribbon.CategoryCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ribbon.CategoryLabel(i), expected[i]);
}

TEST(RibbonLayout, EveryCommandHasItsLabel)
{
    RibbonBar ribbon(ProgramLayout());
    // Each command id with the label its action must show; the loop also checks that each action's
    // data holds its id.
    const std::vector<std::pair<unsigned int, QString>> commands = {
        {30001, "登录"},      {59393, "状态栏"},     {221, "标题栏"},      {32850, "日志栏"},
        {32113, "日志"},      {34112, "官方网站"},   {32111, "开始查询"},  {32112, "停止"},
        {34113, "下载最新数据"}, {31211, "复制"},    {31212, "删除"},      {31213, "全选"},
        {31214, "高级搜索"},  {31111, "新建分类"},   {31112, "编辑分类"},  {31113, "转移节点"},
        {31114, "删除分类"},  {31115, "导入关键词"}, {31117, "导出关键词"}, {34111, "集团网址"},
        {31199, "信息指纹"},  {32839, "绩效考核"},   {32903, "软件咨询"},  {32899, "用户中心"},
        {32901, "软件咨询"},  {32900, "使用说明文档下载"}, {34199, "查看平台"}, {34114, "自然排名"},
        {34115, "推广排名"},  {32861, "收录检测"},   {32862, "停止"},      {32863, "导入链接"},
        {32864, "导出报表"},  {32787, "新建项目"},   {32788, "编辑项目"},  {32789, "删除项目"},
        {31313, "新建账户"},  {31412, "修改资料"},   {31413, "删除账户"},  {31414, "停用账户"},
        {31499, "修改密码"},  {31311, "创建部门"},   {31312, "编辑部门信息"}, {31399, "删除部门"},
        {215, "Office 2007 (蓝色样式)"}, {219, "Windows 7"}, {57665, "退出(&X)"}};
    for (const auto& [id, label] : commands) {
        QAction* action = ribbon.Action(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_EQ(action->text(), label) << id;
        EXPECT_EQ(action->data().toUInt(), id);
    }
}

TEST(RibbonLayout, MalformedTextGivesNothing)
{
    // A cut-off document, a root element other than ribbon, and a control kind the parser does not
    // accept each give no layout.
    EXPECT_FALSE(ParseRibbonLayout("<ribbon><category><panel><button").has_value());
    EXPECT_FALSE(ParseRibbonLayout("<menu/>").has_value());
    EXPECT_FALSE(ParseRibbonLayout("<ribbon><category><panel><slider id='1'/></panel></category></ribbon>")
                     .has_value());
}

TEST(RibbonBar, TriggeringACommandCallsTheHandlerWithItsId)
{
    RibbonBar ribbon(ProgramLayout());
    std::vector<unsigned int> called;
    ribbon.SetCommandHandler([&](unsigned int id) { called.push_back(id); });
    ribbon.Action(32111)->trigger();
    // 217 is one of the look numbers tested below, and it is also a command that reaches the
    // handler.
    ribbon.Action(217)->trigger();
    EXPECT_EQ(called, (std::vector<unsigned int>{32111, 217}));
}

TEST(RibbonBar, CommandStatesComeFromTheGivenRule)
{
    RibbonBar ribbon(ProgramLayout());
    // The rule returns enabled and checked for each id: only 32111 is disabled, and 34114 and
    // 32112 are asked to show as checked.
    ribbon.ApplyCommandStates([](unsigned int id) {
        return CommandState{id != 32111, id == 34114 || id == 32112};
    });
    EXPECT_FALSE(ribbon.Action(32111)->isEnabled());
    EXPECT_TRUE(ribbon.Action(32112)->isEnabled());
    EXPECT_TRUE(ribbon.Action(34114)->isChecked());
    EXPECT_FALSE(ribbon.Action(34115)->isChecked());
    // 32112 was asked to be checked, but the rule's tick shows only on a command that can take
    // one.
    EXPECT_FALSE(ribbon.Action(32112)->isChecked()) << "a plain button never shows a tick";
}

TEST(RibbonBar, HiddenCategoryCannotBeActivated)
{
    RibbonBar ribbon(ProgramLayout());
    // The bar starts on category 1, not on category 0.
    EXPECT_EQ(ribbon.ActiveCategory(), 1);
    ribbon.ShowCategory(5, false);
    EXPECT_FALSE(ribbon.IsCategoryVisible(5));
    EXPECT_FALSE(ribbon.SetActiveCategory(5));
    EXPECT_EQ(ribbon.ActiveCategory(), 1);
    EXPECT_TRUE(ribbon.SetActiveCategory(3));
    EXPECT_EQ(ribbon.ActiveCategory(), 3);
    // Index 0, the first category, cannot be made active, and 7 lies past the last index, 6.
    EXPECT_FALSE(ribbon.SetActiveCategory(0));
    EXPECT_FALSE(ribbon.SetActiveCategory(7));
    ribbon.ShowCategory(5, true);
    EXPECT_TRUE(ribbon.SetActiveCategory(5));
}

TEST(VisualStyles, EveryOfferedLookHasItsOwnSheetAndOthersFallBack)
{
    QStringList sheets;
    for (int look : {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219}) {
        EXPECT_TRUE(visual_styles::IsKnownLook(look));
        QString sheet = visual_styles::StyleSheet(look);
        // Every look yields a sheet with no '@' left in it, naming #Ribbon and differing from
        // every sheet before it.
        EXPECT_FALSE(sheet.contains('@')) << look;
        EXPECT_TRUE(sheet.contains("#Ribbon"));
        EXPECT_FALSE(sheets.contains(sheet)) << look;
        sheets << sheet;
    }
    EXPECT_FALSE(visual_styles::IsKnownLook(212));
    // 212 is not offered, so it gets the same sheet as 215.
    EXPECT_EQ(visual_styles::StyleSheet(212), visual_styles::StyleSheet(215));
}

} // namespace
