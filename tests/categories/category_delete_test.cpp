// Deleting categories: what goes with them, and the guards of the two pages.
#include "category_fixture.h"

using categories::CategoryPage;
using Kind = widgets::ScriptedMessageService::Kind;

namespace {

// Deleting 医疗保健 must remove the top row, its three children, its budget row and every entry under
// them. The orphan entry with category 9999 goes as well, since only the 买菜 entry of the 22
// remains.
TEST_P(CategoryPageTest, DeletingATopCategoryTakesEverythingUnderIt)
{
    const QVariant top = idOf(QStringLiteral("医疗保健"));
    const QStringList children = names(QStringLiteral("select id from s_fenlei where f_id=:p"),
                                       {{QStringLiteral("p"), top}});
    ASSERT_EQ(children.size(), 3);
    // i % 3 spreads the 20 entries over the three children.
    for (int i = 0; i < 20; ++i)
        addEntry(children[i % 3]);
    addEntry(9999); // an entry whose category vanished long ago
    addEntry(idOf(QStringLiteral("买菜")));
    ASSERT_EQ(count(QStringLiteral("select count(*) from s_yushuan where f_id=:p"),
                    {{QStringLiteral("p"), top}}),
              1);

    open(EntryClass::Expenditure);
    clickCell(topGrid(), rowOf(topGrid(), TopName, QStringLiteral("医疗保健")), TopName);
    // Button30 deletes the selected top category after the confirmation, answered yes here.
    clickAnswering("Button30", true);

    EXPECT_EQ(messages.texts(), QStringList {CategoryPage::deleteQuestion()});
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_fenlei where id=:p or f_id=:p"),
                    {{QStringLiteral("p"), top}}),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_yushuan where f_id=:p"),
                    {{QStringLiteral("p"), top}}),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_shouru")), 1); // the 买菜 entry
    EXPECT_EQ(rowOf(topGrid(), TopName, QStringLiteral("医疗保健")), -1);
    // Both lists are reloaded from the first top category.
    EXPECT_EQ(page->currentTopId(), idOf(column(topGrid(), TopName).front()).toString());
    EXPECT_TRUE(column(childGrid(), ChildName).contains(QStringLiteral("买菜")));
}

// Answering no on both the top and the second-level delete buttons asks the question twice and
// leaves all categories and the entry in place.
TEST_P(CategoryPageTest, AnsweringCancelDeletesNothing)
{
    const int categories = count(QStringLiteral("select count(*) from s_fenlei"));
    open(EntryClass::Expenditure);
    addEntry(idOf(column(childGrid(), ChildName).front()));
    clickAnswering("Button30", false);
    clickAnswering("Button33", false);
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_fenlei")), categories);
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_shouru")), 1);
    EXPECT_EQ(messages.texts(), QStringList(2, CategoryPage::deleteQuestion()));
}

struct GuardCase
{
    const char *what;
    EntryClass entryClass;
    // Number of child rows left under the kept top category before the delete is tried.
    int children; // of the one top category left in the class
    bool refused;
};

void PrintTo(const GuardCase &c, std::ostream *os)
{
    *os << c.what;
}

class TopDeleteGuard : public CategoryPageFixture, public ::testing::WithParamInterface<GuardCase>
{
};

// The income page counts its top list; the expenditure page counts every category
// row of its class.
INSTANTIATE_TEST_SUITE_P(
    Pages, TopDeleteGuard,
    ::testing::Values(GuardCase {"income, one top with children", EntryClass::Income, 4, true},
                      GuardCase {"expenditure, one top with two children", EntryClass::Expenditure,
                                 2, false},
                      GuardCase {"expenditure, one top alone", EntryClass::Expenditure, 0, true}));

// Each case trims its class to the lowest-id top category plus c.children of its children, then
// presses delete with yes queued. The income page refuses when its top list holds one row, even
// with children. The expenditure page refuses only when the top row is its class's last category
// row; with two children it deletes all three rows.
TEST_P(TopDeleteGuard, RefusesToDeleteTheLastCategory)
{
    const GuardCase &c = GetParam();
    const store::Params cls {{QStringLiteral("c"), store::letter(c.entryClass)}};
    const QVariant keep = idOf(
        names(QStringLiteral("select f_name from s_fenlei where f_id=0 and f_class=:c order by id"),
              cls)
            .front());
    // Removes every category of the class except the kept top row and the children directly under
    // it.
    database.db().exec(
        QStringLiteral("delete from s_fenlei where f_class=:c and id<>:k and f_id<>:k"),
        {{QStringLiteral("c"), store::letter(c.entryClass)}, {QStringLiteral("k"), keep}});
    const QStringList children
        = names(QStringLiteral("select id from s_fenlei where f_id=:k order by id"),
                {{QStringLiteral("k"), keep}});
    // Keeps the first c.children children by id and deletes the rest.
    for (const QString &child : children.mid(c.children))
        database.db().exec(QStringLiteral("delete from s_fenlei where id=:i"),
                           {{QStringLiteral("i"), child}});
    ASSERT_EQ(count(QStringLiteral("select count(*) from s_fenlei where f_class=:c"), cls),
              c.children + 1);
    const int before = count(QStringLiteral("select count(*) from s_fenlei"));

    open(c.entryClass);
    messages.answer(true);
    click("Button30");
    if (c.refused) {
        EXPECT_EQ(messages.texts(), QStringList {CategoryPage::keepOneMessage()});
        EXPECT_EQ(messages.messages().front().kind, Kind::Error);
        EXPECT_EQ(count(QStringLiteral("select count(*) from s_fenlei")), before);
    } else {
        EXPECT_EQ(messages.texts(), QStringList {CategoryPage::deleteQuestion()});
        EXPECT_EQ(count(QStringLiteral("select count(*) from s_fenlei where f_class=:c"), cls), 0);
        EXPECT_EQ(topGrid()->query()->recordCount(), 0);
    }
}

// Deleting the second child removes its three entries and keeps the first child's one, so the list
// drops from four rows to three.
TEST_P(CategoryPageTest, DeletingASecondLevelCategoryTakesItsEntries)
{
    open(EntryClass::Income);
    const QString doomed = column(childGrid(), ChildName).at(1);
    const QVariant id = idOf(doomed);
    for (int i = 0; i < 3; ++i)
        addEntry(id);
    addEntry(idOf(column(childGrid(), ChildName).at(0)));
    clickCell(childGrid(), 1, ChildName);
    clickAnswering("Button33", true);
    EXPECT_FALSE(idOf(doomed).isValid());
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_shouru")), 1);
    EXPECT_FALSE(column(childGrid(), ChildName).contains(doomed));
    EXPECT_EQ(childGrid()->query()->recordCount(), 3);

    // A new row has no id: nothing is asked and nothing deleted.
    messages.clear();
    // Button32 adds an unsaved row to the child list; Button33 on it asks nothing and removes
    // nothing, leaving four rows.
    click("Button32");
    click("Button33");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(childGrid()->query()->recordCount(), 4);
}

} // namespace
