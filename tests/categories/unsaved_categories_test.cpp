// What the category pages count as unsaved edits, and how a save asked for on leaving
// writes them.
#include "category_fixture.h"

#include "widgets/pending_edits.h"

namespace {

using UnsavedCategories = CategoryPageTest;

widgets::PendingEdits &edits(categories::CategoryPage &page)
{
    return page;
}

// The blank row the page offers under a top category without children is no edit:
// leaving such a page asks nothing.
TEST_F(UnsavedCategories, OfferedBlankRowIsNoEdit)
{
    database.db().exec(QStringLiteral("insert into s_fenlei (f_name,f_id,f_class) values "
                                      "('新大类',0,'S')"));
    auto &p = open(EntryClass::Income);
    const int row = rowOf(topGrid(), TopName, QStringLiteral("新大类"));
    ASSERT_GE(row, 0);
    clickCell(topGrid(), row, TopName);
    ASSERT_EQ(childGrid()->query()->recordCount(), 1);
    EXPECT_FALSE(edits(p).hasPendingEdits());
    EXPECT_TRUE(widgets::settlePendingEdits(page.get(), messages));
    EXPECT_TRUE(messages.isEmpty());
}

// A typed top and child category are both pending; 保存 writes the top first, so
// the child gets its parent.
TEST_F(UnsavedCategories, SaveOnLeavingWritesBothLists)
{
    auto &p = open(EntryClass::Income);
    click("Button29");
    typeIntoCurrentCell(topGrid(), QStringLiteral("额外收入"));
    ASSERT_TRUE(edits(p).hasPendingEdits());
    // The blank row offered under the new top category takes the child.
    ASSERT_EQ(childGrid()->query()->recordCount(), 1);
    typeIntoCell(childGrid(), 0, ChildName, QStringLiteral("稿费"));
    messages.answerSave(widgets::SaveChoice::Save);
    EXPECT_TRUE(widgets::settlePendingEdits(page.get(), messages));
    EXPECT_EQ(messages.texts(), QStringList {widgets::unsavedEditsQuestion()});
    const QVariant top = idOf(QStringLiteral("额外收入"));
    ASSERT_TRUE(top.isValid());
    EXPECT_EQ(scalar(QStringLiteral("select f_id from s_fenlei where f_name='稿费'")).toString(),
              top.toString());
    EXPECT_FALSE(edits(p).hasPendingEdits());
}

} // namespace

namespace {

// A second-level name typed under one top category, then a click on another top
// row: the question comes first. 取消 stays on the first row with the name typed;
// 不保存 moves on and drops it; 保存 stores it under the first row and moves on.
TEST_F(UnsavedCategories, ChoosingAnotherTopAsksFirst)
{
    const struct
    {
        widgets::SaveChoice choice;
        bool movedOn;
        int stored;
    } cases[] = {{widgets::SaveChoice::Cancel, false, 0},
                 {widgets::SaveChoice::Discard, true, 0},
                 {widgets::SaveChoice::Save, true, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choice));
        open(EntryClass::Income);
        const int first = rowOf(topGrid(), TopName, QStringLiteral("职业收入"));
        ASSERT_GE(first, 0);
        const int other = first == 0 ? 1 : 0;
        clickCell(topGrid(), first, TopName);
        const QVariant firstId = idOf(QStringLiteral("职业收入"));
        typeIntoCell(childGrid(), 0, ChildName, QStringLiteral("年终奖"));
        messages.clear();
        messages.answerSave(c.choice);
        clickCell(topGrid(), other, TopName);

        EXPECT_EQ(messages.texts(), QStringList {widgets::unsavedEditsQuestion()});
        EXPECT_EQ(topGrid()->query()->currentRow(), c.movedOn ? other : first);
        EXPECT_EQ(topGrid()->currentIndex().row(), c.movedOn ? other : first);
        EXPECT_EQ(column(childGrid(), ChildName).contains(QStringLiteral("年终奖")), !c.movedOn);
        EXPECT_EQ(count(QStringLiteral("select count(*) from s_fenlei where f_name='年终奖' "
                                       "and f_id=:p"),
                        {{QStringLiteral("p"), firstId}}),
                  c.stored);
        database.db().exec(QStringLiteral("delete from s_fenlei where f_name='年终奖'"));
    }
}

} // namespace
