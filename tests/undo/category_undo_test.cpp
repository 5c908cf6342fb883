// Ctrl+Z on the category pages: a deleted top category comes back with its children,
// its budget row and its entries, out of the trash, with the kept sums right.
#include "../categories/category_fixture.h" // the category suite's own fixture
#include "page_undo.h"
#include "store/kept_sums.h"
#include "store/native_statement.h"
#include "store/trash_context.h"
#include "widgets/undo_actions.h"

using widgets::UndoActions;

namespace {

// Builds on the category suite's fixture and adds a status catcher, so the undo's messages can be
// read.
class CategoryUndoTest : public CategoryPageTest
{
protected:
    CategoryUndoTest() { shell = &status; }
    // Concatenates the categories, the budgets and the entries, in that order, so a single
    // comparison sees a change in any of the three tables.
    std::vector<QVariantList> book()
    {
        std::vector<QVariantList> all;
        for (const char *table : {"s_fenlei", "s_yushuan", "s_shouru"})
            for (QVariantList &row : store::selectNative(
                     database.db(),
                     QStringLiteral("select * from %1 order by id").arg(QLatin1String(table))))
                all.push_back(std::move(row));
        return all;
    }
    // Number of trash batches, or 0 when this book has no trash tables, so the test runs the same
    // way on both engines.
    int trashed()
    {
        return store::hasTrashTables(database.db())
            ? store::selectNative(database.db(), QStringLiteral("select count(*) from trash_batch"))
                  .front()
                  .front()
                  .toInt()
            : 0;
    }
    undotest::StatusShell status;
};

TEST_P(CategoryUndoTest, ADeletedTopCategoryComesBackWithEverythingUnderIt)
{
    // With trashing on, a delete moves the rows into the trash under this user and the fixture's
    // clock.
    store::startTrashing(database.db(), QStringLiteral("管理员"), clock);
    const QVariant top = idOf(QStringLiteral("医疗保健"));
    // Each child of the top category gets an entry, so deleting the top category also takes
    // entries with it.
    for (const QString &child : names(QStringLiteral("select id from s_fenlei where f_id=:p"),
                                      {{QStringLiteral("p"), top}}))
        addEntry(child);
    const auto start = book();
    open(EntryClass::Expenditure);
    clickCell(topGrid(), rowOf(topGrid(), TopName, QStringLiteral("医疗保健")), TopName);
    clickAnswering("Button30", true);
    ASSERT_NE(book(), start);
    const int batches = trashed();
    // A single delete makes exactly one trash batch where the trash exists.
    EXPECT_EQ(batches, store::hasTrashTables(database.db()) ? 1 : 0);

    undotest::press(topGrid(), true);
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("删除支出分类")));
    EXPECT_EQ(book(), start);
    // The undo takes the batch back out of the trash, not only the rows back into the book.
    EXPECT_EQ(trashed(), 0);
    EXPECT_GE(rowOf(topGrid(), TopName, QStringLiteral("医疗保健")), 0);
    // An empty list means the kept sums match the rows again after the undo.
    EXPECT_EQ(store::kept::differences(database.db()), QStringList());

    undotest::press(topGrid(), false);
    EXPECT_EQ(rowOf(topGrid(), TopName, QStringLiteral("医疗保健")), -1);
    // The redo trashes again, so the batch count matches the one the delete made.
    EXPECT_EQ(trashed(), batches);
    EXPECT_EQ(store::kept::differences(database.db()), QStringList());
    // Trashing is turned off again at the end of the test.
    store::stopTrashing(database.db());
}

INSTANTIATE_TEST_SUITE_P(Engines, CategoryUndoTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
