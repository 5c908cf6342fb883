// Ctrl+Z / Ctrl+Y on the budget page: a batch of budget amounts is one step.
#include "budget/budget_page.h"
#include "hosted_page.h"
#include "page_undo.h"
#include "store/native_statement.h"
#include "widgets/data_grid.h"
#include "widgets/query_model.h"
#include "widgets/undo_actions.h"

#include <QTabWidget>

using widgets::UndoActions;

namespace {

class BudgetUndoTest
    : public testsupport::OnBothEngines<testsupport::HostedPage<budget::BudgetPage>>
{
protected:
    // The page reports its undo status through shell, so pointing it at status lets the test read
    // the last message.
    BudgetUndoTest() { shell = &status; }
    std::vector<QVariantList> budgets()
    {
        // Every budget row ordered by id, so two snapshots compare row by row.
        return store::selectNative(database.db(),
                                   QStringLiteral("select * from s_yushuan order by id"));
    }
    undotest::StatusShell status;
};

TEST_P(BudgetUndoTest, ABatchOfAmountsGoesBackAsOneStep)
{
    const auto start = budgets();
    open();
    // The budget grid sits on the second tab, index 1, which must be current before the grid is
    // used.
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    auto *grid = control<widgets::DataGrid>("DBGridEh9");
    auto *model = grid->queryModel();
    // Row 0 gets 100 and row 1 gets 200 (100 × (row + 1)), both set through the model before one
    // save.
    for (int row : {0, 1})
        ASSERT_TRUE(model->setData(model->index(row, model->columnOf(QStringLiteral("y_money"))),
                                   QStringLiteral("%1").arg(100 * (row + 1))));
    click("Button1");
    const auto saved = budgets();
    ASSERT_NE(saved, start);

    // One Ctrl+Z must restore both amounts, because the single save made a single step.
    undotest::press(grid, true);
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("保存预算")));
    EXPECT_EQ(budgets(), start);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("y_money")),
              grid->cellText(2, QStringLiteral("y_money")));
    // Ctrl+Y makes the whole batch again.
    undotest::press(grid, false);
    EXPECT_EQ(budgets(), saved);
}

INSTANTIATE_TEST_SUITE_P(Engines, BudgetUndoTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
