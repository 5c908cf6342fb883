// 撤销 / 重做 on the loan registers: a deleted loan comes back, the totals with it.
#include "../loans/loan_fixture.h" // the loans suite's own fixture
#include "accounts/account_totals.h"
#include "page_undo.h"
#include "store/native_statement.h"
#include "widgets/undo_actions.h"

using widgets::UndoActions;

namespace {

class LoansUndoTest : public testsupport::OnBothEngines<LoanFixture>
{
protected:
    // The page reports its undo status through shell, so pointing it at status lets the test read
    // the last message.
    LoansUndoTest() { shell = &status; }
    std::vector<QVariantList> book()
    {
        // Totals are rebuilt first, then the loan rows come before the account rows. A deleted
        // loan that comes back with wrong totals shows up as a difference.
        store::Query q(db);
        accounts::rebuildAccountTotals(q);
        auto all = store::selectNative(db, QStringLiteral("select * from s_jie order by id"));
        for (QVariantList &row :
             store::selectNative(db, QStringLiteral("select * from z_zhanghu order by id")))
            all.push_back(std::move(row));
        return all;
    }
    undotest::StatusShell status;
};

TEST_P(LoansUndoTest, ADeletedLoanComesBackWithItsTotals)
{
    // Two borrowed loans, so the list starts with two rows.
    loan(LoanClass::Borrowed, "2026-06-02", 1, 100, 20);
    loan(LoanClass::Borrowed, "2026-06-03", 1, 40);
    const auto start = book();
    open(LoanClass::Borrowed);
    ASSERT_EQ(rows().recordCount(), 2);
    // The first loan is selected and the confirmation is answered yes before the delete.
    rows().setCurrentRow(0);
    messages.answer(true);
    click("Button36");
    ASSERT_EQ(rows().recordCount(), 1);

    click("BtnUndo");
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("删除借入记录")));
    EXPECT_EQ(rows().recordCount(), 2);
    // Loans and rebuilt totals both equal the snapshot from before the delete.
    EXPECT_EQ(book(), start);
    click("BtnRedo");
    EXPECT_EQ(rows().recordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoansUndoTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
