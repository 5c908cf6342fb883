// The borrowing and lending registers, driven through their controls.
#include "loan_fixture.h"

#include "accounts/account_totals.h"
#include "store/figures.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

const QString All = QStringLiteral("全部");
const QString Outstanding = QStringLiteral("未还清");
const QString Settled = QStringLiteral("已还清");

class LoanPage : public testsupport::OnBothEngines<LoanFixture>
{
protected:
    // A new row filled through its cells; the account by name.
    void fillRow(int row, const QDate &day, const QString &account, const QString &amount,
                 const QString &repaid = {})
    {
        ASSERT_TRUE(type(row, QStringLiteral("日期"), day));
        ASSERT_TRUE(type(row, QStringLiteral("账户"), account));
        ASSERT_TRUE(type(row, QStringLiteral("借出金额"), amount));
        if (!repaid.isEmpty()) {
            ASSERT_TRUE(type(row, QStringLiteral("已还金额"), repaid));
        }
    }

    void rebuild()
    {
        store::Query q(db);
        accounts::rebuildAccountTotals(q);
    }

    // z_jieru, z_jiechu, z_yue of 现金, as text.
    std::vector<std::string> cashTotals()
    {
        std::vector<std::string> out;
        for (const char *column : {"z_jieru", "z_jiechu", "z_yue"}) {
            out.push_back(scalar(QStringLiteral("select ") + QString::fromLatin1(column)
                                 + QStringLiteral(" from z_zhanghu where id=1"))
                              .toString()
                              .toStdString());
        }
        return out;
    }

    // One loan on the borrowing page, its account cell being edited.
    void editAccountOfOneLoan(QModelIndex &index, QComboBox *&combo)
    {
        loan(LoanClass::Borrowed, "2026-06-02", 1, 100);
        open(LoanClass::Borrowed);
        auto *model = grid()->queryModel();
        index = model->index(0, model->columnOf(QStringLiteral("账户")));
        grid()->setCurrentIndex(index);
        grid()->edit(index);
        QCoreApplication::processEvents();
        combo = qobject_cast<QComboBox *>(grid()->indexWidget(index));
        ASSERT_NE(combo, nullptr);
    }

    // Text typed into the account editor, as an input method hands it over.
    static void typeInto(QComboBox *combo, const QString &text)
    {
        combo->lineEdit()->clear();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(combo->lineEdit(), &key);
        QCoreApplication::processEvents();
    }
};

struct PageCase
{
    LoanClass cls;
    const char *amountTitle;
    LoanClass other; // the class of the other register
};
const PageCase Pages[] = {{LoanClass::Borrowed, "借入金额", LoanClass::Lent},
                          {LoanClass::Lent, "借出金额", LoanClass::Borrowed}};

// Right after opening: this month up to today, the page's class only, the columns
// laid out and the footer summing what is listed.
TEST_P(LoanPage, OpensOnThisMonthUpToToday)
{
    for (const PageCase &p : Pages) {
        SCOPED_TRACE(store::letter(p.cls).toStdString());
        db.exec(QStringLiteral("delete from s_jie"));
        loan(p.cls, "2026-05-31", 1, 1);
        loan(p.cls, "2026-06-01", 2, 20, 5);
        loan(p.cls, "2026-06-15", 1, 300.5);
        loan(p.cls, "2026-06-16", 1, 4000);
        loan(p.other, "2026-06-10", 1, 50000);
        open(p.cls);
        EXPECT_EQ(control<QDateEdit>("DateTimePicker3")->date(), QDate(2026, 6, 1));
        EXPECT_EQ(control<QDateEdit>("DateTimePicker4")->date(), QDate(2026, 6, 15));
        EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), All);
        ASSERT_EQ(rows().recordCount(), 2);
        EXPECT_EQ(cell(0, "日期"), QStringLiteral("2026-06-01"));
        EXPECT_EQ(cell(0, "账户"), QStringLiteral("银行卡"));
        EXPECT_EQ(cell(0, "余额"), QStringLiteral("￥15.00"));
        EXPECT_EQ(cell(1, "账户"), QStringLiteral("现金"));

        EXPECT_EQ(footer("日期"), QStringLiteral("合计:"));
        EXPECT_EQ(footer("借出金额"), QStringLiteral("￥320.50"));
        EXPECT_EQ(footer("已还金额"), QStringLiteral("￥5.00"));
        EXPECT_EQ(footer("余额"), QStringLiteral("￥315.50"));

        auto *model = grid()->queryModel();
        EXPECT_EQ(model->headerData(model->columnOf(QStringLiteral("借出金额")), Qt::Horizontal)
                      .toString(),
                  QString::fromUtf8(p.amountTitle));
        for (const char *hidden : {"id", "j_class", "z_id"})
            EXPECT_TRUE(grid()->isColumnHidden(rows().fieldIndex(QString::fromLatin1(hidden))))
                << hidden;
        const QStringList order
            = {QStringLiteral("日期"),     QStringLiteral("账户"),   QStringLiteral("借出金额"),
               QStringLiteral("已还金额"), QStringLiteral("余额"),   QStringLiteral("预计回收期"),
               QStringLiteral("借给"),     QStringLiteral("借款人"), QStringLiteral("备注")};
        QHeaderView *header = grid()->horizontalHeader();
        for (int i = 1; i < order.size(); ++i) {
            EXPECT_LT(header->visualIndex(rows().fieldIndex(order[i - 1])),
                      header->visualIndex(rows().fieldIndex(order[i])))
                << order[i].toStdString();
        }
        EXPECT_EQ(grid()->columnWidth(rows().fieldIndex(QStringLiteral("账户"))), 100);
        EXPECT_EQ(grid()->columnWidth(rows().fieldIndex(QStringLiteral("借款人"))), 100);
        EXPECT_GE(grid()->columnWidth(rows().fieldIndex(QStringLiteral("日期"))), 60);
    }
}

// A loan of 1000 with 300 repaid: 700 at once, 700 stored, listed as outstanding.
TEST_P(LoanPage, BalanceOfAPartlyRepaidLoan)
{
    open(LoanClass::Borrowed);
    click("Button35");
    fillRow(0, QDate(2026, 6, 3), QStringLiteral("现金"), QStringLiteral("1000"),
            QStringLiteral("300"));
    EXPECT_EQ(cell(0, "余额"), QStringLiteral("￥700.00"));
    EXPECT_EQ(footer("余额"), QStringLiteral("￥700.00"));
    save();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定保存数据？")});
    EXPECT_FALSE(rows().hasPendingChanges());
    EXPECT_EQ(scalar(QStringLiteral("select j_yuMoney from s_jie")).toDouble(), 700);
    EXPECT_EQ(scalar(QStringLiteral("select z_id from s_jie")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select j_date from s_jie")).toDate(), QDate(2026, 6, 3));

    query(Outstanding, QDate(2026, 6, 1), QDate(2026, 6, 15));
    EXPECT_EQ(rows().recordCount(), 1);
    query(Settled, QDate(2026, 6, 1), QDate(2026, 6, 15));
    EXPECT_EQ(rows().recordCount(), 0);
}

// Raising the repaid amount to the full amount settles the loan.
TEST_P(LoanPage, SettlingMovesTheLoanToSettled)
{
    loan(LoanClass::Lent, "2026-06-02", 2, 1000, 300);
    open(LoanClass::Lent);
    query(Outstanding, QDate(2026, 6, 1), QDate(2026, 6, 15));
    ASSERT_EQ(rows().recordCount(), 1);
    clickCell(0, QStringLiteral("已还金额"));
    ASSERT_TRUE(type(0, QStringLiteral("已还金额"), QStringLiteral("1000")));
    EXPECT_EQ(cell(0, "余额"), QStringLiteral("￥0.00"));
    EXPECT_EQ(footer("余额"), QStringLiteral("￥.00"));
    save();
    EXPECT_EQ(scalar(QStringLiteral("select j_yuMoney from s_jie")).toDouble(), 0);

    query(Outstanding, QDate(2026, 6, 1), QDate(2026, 6, 15));
    EXPECT_EQ(rows().recordCount(), 0);
    query(Settled, QDate(2026, 6, 1), QDate(2026, 6, 15));
    EXPECT_EQ(rows().recordCount(), 1);
}

// The filters list their own loans, and none after the range's last day.
TEST_P(LoanPage, FiltersAndTheDateRange)
{
    loan(LoanClass::Borrowed, "2026-06-02", 1, 100, 100); // settled
    loan(LoanClass::Borrowed, "2026-06-03", 1, 100, 40);  // outstanding
    loan(LoanClass::Borrowed, "2026-06-20", 1, 100);      // after the range
    loan(LoanClass::Borrowed, "2026-06-21", 1, 100, 100);
    open(LoanClass::Borrowed);
    const struct
    {
        QString filter;
        int listed;
    } cases[] = {{All, 2}, {Outstanding, 1}, {Settled, 1}};
    for (const auto &c : cases) {
        query(c.filter, QDate(2026, 6, 1), QDate(2026, 6, 15));
        EXPECT_EQ(rows().recordCount(), c.listed) << c.filter.toStdString();
        for (int r = 0; r < rows().recordCount(); ++r) {
            const QDate day = rows().value(r, rows().fieldIndex(QStringLiteral("日期"))).toDate();
            EXPECT_GE(day, QDate(2026, 6, 1)) << r;
            EXPECT_LE(day, QDate(2026, 6, 15)) << r;
        }
    }
    // Both ends of the range are included.
    query(All, QDate(2026, 6, 3), QDate(2026, 6, 20));
    EXPECT_EQ(rows().recordCount(), 2);
}

// A row typed with the keyboard only, never clicked, is saved with the page's class
// and shows on its own page, not on the other one.
TEST_P(LoanPage, KeyboardOnlyRowIsSavedWithItsClass)
{
    for (const PageCase &p : Pages) {
        SCOPED_TRACE(store::letter(p.cls).toStdString());
        db.exec(QStringLiteral("delete from s_jie"));
        open(p.cls);
        click("Button35");
        fillRow(0, QDate(2026, 6, 5), QStringLiteral("银行卡"), QStringLiteral("250"));
        EXPECT_TRUE(rows().fieldByName(QStringLiteral("j_class")).isNull());
        save();
        EXPECT_EQ(scalar(QStringLiteral("select j_class from s_jie")).toString(),
                  store::letter(p.cls));
        EXPECT_EQ(scalar(QStringLiteral("select j_yuMoney from s_jie")).toDouble(), 250);
        click("Button41");
        EXPECT_EQ(rows().recordCount(), 1);
        open(p.other);
        EXPECT_EQ(rows().recordCount(), 0);
    }
}

// A click in a row stamps the page's class at once.
TEST_P(LoanPage, ClickStampsTheClass)
{
    open(LoanClass::Lent);
    click("Button35");
    clickCell(0, QStringLiteral("借给"));
    EXPECT_EQ(rows().fieldByName(QStringLiteral("j_class")).asString(), QStringLiteral("Z"));
}

// Footer sums cover the rows listed, not the whole table; a new row counts at once.
TEST_P(LoanPage, FootersCoverTheListedRowsOnly)
{
    loan(LoanClass::Borrowed, "2026-06-02", 1, 100.25, 10);
    loan(LoanClass::Borrowed, "2026-06-03", 2, 1000, 1000);
    loan(LoanClass::Borrowed, "2026-05-03", 2, 7000, 1);
    loan(LoanClass::Lent, "2026-06-03", 2, 9000, 2);
    open(LoanClass::Borrowed);
    EXPECT_EQ(footer("借出金额"), QStringLiteral("￥1100.25"));
    EXPECT_EQ(footer("已还金额"), QStringLiteral("￥1010.00"));
    EXPECT_EQ(footer("余额"), QStringLiteral("￥90.25"));
    query(Settled, QDate(2026, 6, 1), QDate(2026, 6, 15));
    EXPECT_EQ(footer("借出金额"), QStringLiteral("￥1000.00"));
    EXPECT_EQ(footer("余额"), QStringLiteral("￥.00"));

    click("Button35");
    fillRow(1, QDate(2026, 6, 4), QStringLiteral("现金"), QStringLiteral("0.5"));
    EXPECT_EQ(footer("借出金额"), QStringLiteral("￥1000.50"));
    EXPECT_EQ(footer("余额"), QStringLiteral("￥.50"));
}

// Loans saved on the pages move 现金's balance at the next rebuild of the totals:
// borrowed money adds, lent money subtracts, repaying moves it back.
TEST_P(LoanPage, LoansMoveTheAccountBalanceThroughARebuild)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=500"));
    rebuild();
    ASSERT_EQ(cashTotals(), (std::vector<std::string> {"0", "0", "500"}));
    const struct
    {
        LoanClass cls;
        std::vector<std::string> afterLoan;
        std::vector<std::string> afterRepaid;
    } cases[] = {
        {LoanClass::Borrowed, {"1000", "0", "1500"}, {"0", "0", "500"}},
        {LoanClass::Lent, {"0", "1000", "-500"}, {"0", "0", "500"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(store::letter(c.cls).toStdString());
        db.exec(QStringLiteral("delete from s_jie"));
        open(c.cls);
        click("Button35");
        fillRow(0, QDate(2026, 6, 5), QStringLiteral("现金"), QStringLiteral("1000"));
        save();
        rebuild();
        EXPECT_EQ(cashTotals(), c.afterLoan);
        const store::figures::AccountSums sums = store::figures::accountSums(db);
        EXPECT_EQ(sums.balance.toFixed(2).toStdString(),
                  c.cls == LoanClass::Borrowed ? "2500.00" : "500.00");

        ASSERT_TRUE(type(0, QStringLiteral("已还金额"), QStringLiteral("1000")));
        save();
        rebuild();
        EXPECT_EQ(cashTotals(), c.afterRepaid);
    }
}

// A refused save tells the user; the rows and their changes stay to be corrected.
TEST_P(LoanPage, RefusedSaveKeepsTheRowsAndTellsTheUser)
{
    loan(LoanClass::Borrowed, "2026-06-02", 1, 100);
    open(LoanClass::Borrowed);
    ASSERT_TRUE(type(0, QStringLiteral("已还金额"), QStringLiteral("60")));
    click("Button35");
    fillRow(1, QDate(2026, 6, 4), QStringLiteral("现金"), QStringLiteral("80"));
    ASSERT_TRUE(type(1, QStringLiteral("借给"), QString(51, QChar(u'张'))));
    save();
    ASSERT_EQ(messages.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(messages.texts(Kind::Error)[0].startsWith(QStringLiteral("对不起，数据没有保存")));
    EXPECT_EQ(loanCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select j_ruMoney from s_jie")).toDouble(), 0);
    EXPECT_EQ(rows().recordCount(), 2);
    EXPECT_TRUE(rows().hasPendingChanges());

    ASSERT_TRUE(type(1, QStringLiteral("借给"), QStringLiteral("张三")));
    messages.clear();
    save();
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty());
    EXPECT_EQ(loanCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select sum(j_yuMoney) from s_jie")).toDouble(), 120);
}

// A new loan starts dated today, so one typed with an amount alone is listed after
// its save (saved without a date, it would show on no page).
TEST_P(LoanPage, NewLoanStartsDatedTodaySoItIsListed)
{
    open(LoanClass::Borrowed);
    click("Button35");
    EXPECT_EQ(cell(0, "日期"), QStringLiteral("2026-06-15"));
    ASSERT_TRUE(type(0, QStringLiteral("借出金额"), QStringLiteral("1000")));
    save();
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty());
    click("Button41");
    ASSERT_EQ(rows().recordCount(), 1);
    EXPECT_EQ(cell(0, "日期"), QStringLiteral("2026-06-15"));
}

// 取消 of the save question goes back to editing: nothing is written, nothing is lost.
TEST_P(LoanPage, CancelKeepsThePendingChanges)
{
    loan(LoanClass::Lent, "2026-06-02", 1, 100);
    open(LoanClass::Lent);
    ASSERT_TRUE(type(0, QStringLiteral("已还金额"), QStringLiteral("60")));
    click("Button35");
    fillRow(1, QDate(2026, 6, 4), QStringLiteral("现金"), QStringLiteral("80"));
    save(false);
    EXPECT_EQ(rows().recordCount(), 2);
    EXPECT_TRUE(rows().hasPendingChanges());
    EXPECT_EQ(cell(0, "已还金额"), QStringLiteral("￥60.00"));
    EXPECT_EQ(loanCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select j_ruMoney from s_jie")).toDouble(), 0);
}

// Delete asks with the id, removes the loan, reloads the last query and zeroes
// both loan totals of every account until the next rebuild.
TEST_P(LoanPage, DeleteZeroesTheLoanTotalsUntilTheRebuild)
{
    loan(LoanClass::Borrowed, "2026-06-02", 1, 100);
    loan(LoanClass::Borrowed, "2026-06-03", 1, 40);
    loan(LoanClass::Lent, "2026-06-03", 2, 30);
    rebuild();
    open(LoanClass::Borrowed);
    ASSERT_EQ(rows().recordCount(), 2);
    rows().setCurrentRow(0);
    const QString id = rows().fieldByName(QStringLiteral("id")).asString();

    messages.answer(false);
    click("Button36");
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定删除？") + id});
    EXPECT_EQ(loanCount(), 3);

    // The reload uses the dates of the last query, not what the pickers show now.
    control<QDateEdit>("DateTimePicker3")->setDate(QDate(2020, 1, 1));
    messages.clear();
    messages.answer(true);
    click("Button36");
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定删除？") + id});
    EXPECT_EQ(loanCount(), 2);
    EXPECT_EQ(rows().recordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select sum(z_jieru)+sum(z_jiechu) from z_zhanghu")).toInt(),
              0);
    EXPECT_EQ(cashTotals()[2], "140"); // balances are not touched

    rebuild();
    EXPECT_EQ(cashTotals(), (std::vector<std::string> {"40", "0", "40"}));
    EXPECT_EQ(scalar(QStringLiteral("select z_jiechu from z_zhanghu where id=2")).toInt(), 30);
}

// No row, or a new unsaved one: delete does nothing and says nothing.
TEST_P(LoanPage, DeleteWithoutIdDoesNothing)
{
    open(LoanClass::Borrowed);
    click("Button36");
    click("Button35");
    click("Button36");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(rows().recordCount(), 1);
}

// The account cell's editor lists id and name under titles; a pick sets z_id.
TEST_P(LoanPage, AccountDropDownListsIdAndName)
{
    QModelIndex index;
    QComboBox *combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(editAccountOfOneLoan(index, combo));
    ASSERT_EQ(combo->model()->columnCount(), 2);
    EXPECT_EQ(combo->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
    EXPECT_EQ(combo->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("账户"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("现金"));
    const int row = combo->findText(QStringLiteral("支付宝"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(combo->model()->index(row, 0).data().toString(), QStringLiteral("3"));

    // Typing a name opens the matching accounts.
    typeInto(combo, QStringLiteral("银"));
    ASSERT_NE(combo->completer(), nullptr);
    EXPECT_TRUE(combo->completer()->popup()->isVisible());
    EXPECT_EQ(combo->completer()->completionCount(), 1);
    EXPECT_EQ(combo->completer()->currentCompletion(), QStringLiteral("银行卡"));
    combo->completer()->popup()->hide();

    combo->setCurrentIndex(row);
    Q_EMIT combo->activated(row);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows().fieldByName(QStringLiteral("z_id")).asInteger(), 3);
    EXPECT_EQ(cell(0, "账户"), QStringLiteral("支付宝"));
}

// Keyboard only: typing the start of a name and Enter takes the first matching account.
TEST_F(LoanPage, TypedAccountNameAndEnterPicksTheFirstMatch)
{
    QModelIndex index;
    QComboBox *combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(editAccountOfOneLoan(index, combo));
    typeInto(combo, QStringLiteral("支"));
    QAbstractItemView *popup = combo->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(grid()->indexWidget(index), nullptr) << "the edit is over";
    EXPECT_EQ(rows().fieldByName(QStringLiteral("z_id")).asInteger(), 3);
    EXPECT_EQ(cell(0, "账户"), QStringLiteral("支付宝"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoanPage, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
