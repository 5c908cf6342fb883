// What becomes of edits not saved yet on the loan registers: 查询 asks first, and
// a loan without an amount is neither saved nor lost from the filtered lists.
#include "loan_fixture.h"

#include "widgets/pending_edits.h"

namespace {

using widgets::SaveChoice;

class UnsavedLoans : public testsupport::OnBothEngines<LoanFixture>
{
protected:
    // Scripts the answer to the save question.
    void answer(SaveChoice choice) { messages.answerSave(choice); }

    QString question() const { return widgets::unsavedEditsQuestion(); }
};

// 已还金额 300 → 400, then 查询: each answer to the question, and what the list and
// the file hold after it.
TEST_F(UnsavedLoans, QueryAsksBeforeDroppingAnEdit)
{
    const struct
    {
        SaveChoice choice;
        const char *shown; // 已还金额 after the answer
        bool pending;      // the edit still waits
        double stored;     // j_ruMoney in the file
    } cases[] = {{SaveChoice::Cancel, "￥400.00", true, 300},
                 {SaveChoice::Discard, "￥300.00", false, 300},
                 {SaveChoice::Save, "￥400.00", false, 400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choice));
        db.exec(QStringLiteral("delete from s_jie"));
        loan(LoanClass::Borrowed, "2026-06-02", 1, 1000, 300);
        open(LoanClass::Borrowed);
        ASSERT_TRUE(type(0, QStringLiteral("已还金额"), QStringLiteral("400")));
        messages.clear();
        answer(c.choice);
        click("Button41");
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.messages().first().kind, Kind::SaveQuestion);
        EXPECT_EQ(messages.texts().first(), question());
        EXPECT_TRUE(messages.texts(Kind::Error).isEmpty());
        ASSERT_EQ(rows().recordCount(), 1);
        EXPECT_EQ(cell(0, "已还金额"), QString::fromUtf8(c.shown));
        EXPECT_EQ(rows().hasPendingChanges(), c.pending);
        EXPECT_EQ(scalar(QStringLiteral("select j_ruMoney from s_jie")).toDouble(), c.stored);
        if (c.choice == SaveChoice::Save) {
            EXPECT_EQ(scalar(QStringLiteral("select j_yuMoney from s_jie")).toDouble(), 600);
        }
    }
}

// Nothing typed: 查询 lists at once, without a question.
TEST_F(UnsavedLoans, QueryWithoutEditsAsksNothing)
{
    loan(LoanClass::Lent, "2026-06-02", 1, 100);
    open(LoanClass::Lent);
    click("Button41");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(rows().recordCount(), 1);
}

// A loan added with 增加 and left untouched holds only what the page gave it: 查询
// drops it without a question.
TEST_F(UnsavedLoans, UntouchedNewLoanAsksNothing)
{
    open(LoanClass::Lent);
    click("Button35");
    clickCell(0, QStringLiteral("借给"));
    ASSERT_EQ(rows().recordCount(), 1);
    click("Button41");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(rows().recordCount(), 0);
}

// 保存 of the question whose save is refused stays on the list with the edits.
TEST_F(UnsavedLoans, RefusedSaveStays)
{
    open(LoanClass::Lent);
    click("Button35"); // a new loan without an amount
    ASSERT_TRUE(type(0, QStringLiteral("借给"), QStringLiteral("张三")));
    answer(SaveChoice::Save);
    click("Button41");
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {QStringLiteral("请输入借出金额")});
    EXPECT_EQ(rows().recordCount(), 1);
    EXPECT_TRUE(rows().hasPendingChanges());
    EXPECT_EQ(loanCount(), 0);
}

// 保存 refuses a loan without an amount, with the register's own word for it.
TEST_P(UnsavedLoans, LoanWithoutAmountIsRefused)
{
    const struct
    {
        LoanClass cls;
        const char *message;
    } cases[] = {{LoanClass::Borrowed, "请输入借入金额"}, {LoanClass::Lent, "请输入借出金额"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        open(c.cls);
        messages.clear();
        click("Button35");
        ASSERT_TRUE(type(0, QStringLiteral("账户"), QStringLiteral("现金")));
        messages.answer(true);
        click("Button37");
        EXPECT_EQ(messages.texts(Kind::Error), QStringList {QString::fromUtf8(c.message)});
        EXPECT_EQ(loanCount(), 0);
        EXPECT_TRUE(rows().hasPendingChanges());

        ASSERT_TRUE(type(0, QStringLiteral("借出金额"), QStringLiteral("50")));
        messages.clear();
        messages.answer(true);
        click("Button37");
        EXPECT_TRUE(messages.texts(Kind::Error).isEmpty());
        EXPECT_EQ(loanCount(), 1);
        db.exec(QStringLiteral("delete from s_jie"));
    }
}

// A loan stored without an amount counts as 0: with nothing repaid it is settled,
// with something repaid it is still open; 全部 lists both.
TEST_P(UnsavedLoans, StoredLoanWithoutAmountIsFiltered)
{
    for (const char *repaid : {"0", "50", static_cast<const char *>(nullptr)}) {
        db.exec(
            QStringLiteral("insert into s_jie (j_class,j_date,z_id,j_ruMoney) values "
                           "('S','2026-06-03',1,:r)"),
            {{QStringLiteral("r"), repaid ? QVariant(QString::fromLatin1(repaid)) : QVariant()}});
    }
    // One with an amount and its outstanding amount never computed.
    db.exec(QStringLiteral("insert into s_jie (j_class,j_date,z_id,j_chuMoney) values "
                           "('S','2026-06-04',1,70)"));
    open(LoanClass::Borrowed);
    const QDate from(2026, 6, 1), to(2026, 6, 30);
    query(QStringLiteral("全部"), from, to);
    EXPECT_EQ(rows().recordCount(), 4);
    query(QStringLiteral("已还清"), from, to);
    EXPECT_EQ(rows().recordCount(), 2);
    query(QStringLiteral("未还清"), from, to);
    ASSERT_EQ(rows().recordCount(), 2);
    EXPECT_EQ(cell(0, "余额"), QStringLiteral("-￥50.00"));
    EXPECT_EQ(cell(1, "余额"), QStringLiteral("￥70.00"));
    EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, UnsavedLoans, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
