// 撤销 / 重做 on the accounts and transfers pages: totals are right after each.
#include "../accounts/page_fixture.h" // the page suite's own fixture
#include "accounts/account_totals.h"
#include "accounts/accounts_page.h"
#include "accounts/transfers_page.h"
#include "page_undo.h"
#include "store/native_statement.h"
#include "widgets/undo_actions.h"

using widgets::UndoActions;
using Rows = std::vector<QVariantList>;

namespace {

// Shared by the transfers and the accounts page suites. Each suite below runs it once per engine,
// with the page's undo status messages caught in status.
template<typename Page> class UndoFixture : public testsupport::OnBothEngines<PageFixture<Page>>
{
protected:
    // The page reports undone and redone steps through shell, so pointing it at status lets a test
    // read the last message the undo gave.
    UndoFixture() { this->shell = &status; }
    Rows accounts()
    {
        return store::selectNative(this->db, QStringLiteral("select * from z_zhanghu order by id"));
    }
    // The accounts with totals as the full rebuild makes them.
    Rows rebuiltAccounts()
    {
        // The full rebuild recomputes every account total from the rows. Comparing rebuilt
        // snapshots taken before and after an undo checks that the rows the totals come from are
        // back as they were.
        store::Query q(this->db);
        accounts::rebuildAccountTotals(q);
        return accounts();
    }
    undotest::StatusShell status;
};

using TransfersUndo = UndoFixture<accounts::TransfersPage>;
using AccountsUndo = UndoFixture<accounts::AccountsPage>;

TEST_P(TransfersUndo, ADeletedTransferComesBackWithItsTotals)
{
    // Two transfers from account 1 to account 2, of 40 and 41, so the delete leaves one and the
    // undo must bring the count back to two.
    for (int i = 0; i < 2; ++i)
        db.exec(QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values "
                               "(1,2,'2026-06-02',:m)"),
                {{QStringLiteral("m"), 40 + i}});
    // Taken after a rebuild, so the stored totals are consistent before the page touches anything.
    const Rows start = rebuiltAccounts();
    open();
    auto *grid = control<widgets::DataGrid>("DBGridEh7");
    // The first transfer is selected and the confirmation is answered yes in advance, because the
    // delete asks before it acts.
    grid->query()->setCurrentRow(0);
    messages.answer(true);
    click("Button39");
    ASSERT_EQ(count("s_zhanghistory"), 1);

    click("BtnUndo");
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("删除 1 条转账")));
    EXPECT_EQ(count("s_zhanghistory"), 2);
    // The grid reloads too, not only the table.
    EXPECT_EQ(grid->query()->recordCount(), 2);
    EXPECT_EQ(rebuiltAccounts(), start);
    click("BtnRedo");
    EXPECT_EQ(count("s_zhanghistory"), 1);
}

TEST_P(AccountsUndo, ABatchOfOpeningBalancesGoesBackAsOneStepWithTheTotals)
{
    // Taken after a rebuild, so the comparison at the undo starts from consistent totals.
    const Rows start = rebuiltAccounts();
    open();
    auto *grid = control<widgets::DataGrid>("DBGridEh3");
    // Two opening balances are typed, then saved by one click, so the undo log should hold them as
    // one step.
    ASSERT_TRUE(type(grid, 0, QStringLiteral("起始金额"), QStringLiteral("100")));
    ASSERT_TRUE(type(grid, 1, QStringLiteral("起始金额"), QStringLiteral("250.5")));
    messages.answer(true);
    click("Button9");
    const Rows saved = accounts();
    ASSERT_NE(saved, start);

    // One Ctrl+Z on the grid must take back both balances, because the save made a single step.
    undotest::press(grid, true);
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("保存账户")));
    // The page's totals, not only the stored opening balances, are as before.
    EXPECT_EQ(accounts(), start);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("起始金额")),
              grid->cellText(2, QStringLiteral("起始金额")));
    undotest::press(grid, false);
    // Redo needs no rebuild either: the stored rows equal the snapshot taken right after the save.
    EXPECT_EQ(accounts(), saved);
    // No error message was shown at any point in the save, undo or redo.
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty());
}

// Each suite runs on both engines, and the test names come from the engine.
INSTANTIATE_TEST_SUITE_P(Engines, TransfersUndo, testsupport::bothEngines(),
                         testsupport::engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, AccountsUndo, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
