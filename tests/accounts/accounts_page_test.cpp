// The accounts page, driven through its controls on a starter database.
#include "page_fixture.h"

#include "accounts/account_totals.h"
#include "accounts/accounts_page.h"

#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QPieSeries>
#include <QTabWidget>

namespace {

// The income column's field name ends in an ideographic space (U+3000) and must be spelled with it
// to be found.
const QString Income = QStringLiteral("收入") + QChar(0x3000);

class AccountsPage : public testsupport::OnBothEngines<PageFixture<accounts::AccountsPage>>
{
protected:
    widgets::DataGrid *grid() { return control<widgets::DataGrid>("DBGridEh3"); }
    // Dereferenced without a check, so it is only usable after open() has given the grid its
    // query.
    store::Query &rows() { return *grid()->query(); }
    // The id of the grid's current row, as the hidden id column holds it.
    QString currentId() { return rows().fieldByName(QStringLiteral("编号")).asString(); }

    // A linear search on the shown account name; -1 when no row matches, which callers assert
    // against.
    int rowOf(const QString &name)
    {
        for (int r = 0; r < rows().recordCount(); ++r) {
            if (grid()->cellText(r, QStringLiteral("账户名称")) == name)
                return r;
        }
        return -1;
    }

    // An expenditure of 10 in category 2 by member 1, enough for the page to count the account as
    // having entries.
    void entryOn(int account)
    {
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (2,10,1,:z,'2026-06-01','Z')"),
                {{QStringLiteral("z"), account}});
    }
};

TEST_P(AccountsPage, GridShowsTheAccounts)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=100.5, z_yue=1 where id=1"));
    open();
    // The starter database holds three accounts.
    ASSERT_EQ(rows().recordCount(), 3);
    EXPECT_TRUE(grid()->isColumnHidden(rows().fieldIndex(QStringLiteral("编号"))));
    EXPECT_EQ(grid()->queryModel()->headerData(rows().fieldIndex(Income), Qt::Horizontal),
              QVariant(Income));
    // True when row 0's flags for the field include ItemIsEditable.
    const auto editable = [&](const QString &field) {
        return bool(
            grid()->queryModel()->flags(grid()->queryModel()->index(0, rows().fieldIndex(field)))
            & Qt::ItemIsEditable);
    };
    // Only the name, the opening balance and the note are typed by the user; every total column is
    // read-only.
    for (const QString &field :
         {QStringLiteral("账户名称"), QStringLiteral("起始金额"), QStringLiteral("备注")})
        EXPECT_TRUE(editable(field)) << field.toStdString();
    for (const QString &field :
         {Income, QStringLiteral("支出"), QStringLiteral("借入"), QStringLiteral("借出"),
          QStringLiteral("转入"), QStringLiteral("转出"), QStringLiteral("余额")})
        EXPECT_FALSE(editable(field)) << field.toStdString();
    EXPECT_EQ(grid()->columnWidth(rows().fieldIndex(QStringLiteral("账户名称"))), 95);
    EXPECT_EQ(grid()->columnWidth(rows().fieldIndex(QStringLiteral("备注"))), 130);
    EXPECT_EQ(grid()->rowHeight(), 25);
    EXPECT_TRUE(grid()->isFooterVisible());
    EXPECT_TRUE(messages.isEmpty());

    // A large amount widens its column instead of being cut; the note gives way.
    db.exec(QStringLiteral("update z_zhanghu set z_yue=98765432.1 where id=2"));
    open();
    const int balance = rows().fieldIndex(QStringLiteral("余额"));
    const QFontMetrics metrics(grid()->font());
    EXPECT_GT(grid()->columnWidth(balance),
              metrics.horizontalAdvance(grid()->footerText(QStringLiteral("余额"))));
    EXPECT_LT(grid()->columnWidth(rows().fieldIndex(QStringLiteral("备注"))), 130);
}

// The opening balance is typed with Latin keys; names and notes keep the input method.
TEST_F(AccountsPage, OpeningBalanceEditorTakesLatinKeys)
{
    open();
    // Each field with whether its editor keeps the input method; only the money field turns it
    // off.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("起始金额"), false},
        {QStringLiteral("账户名称"), true},
        {QStringLiteral("备注"), true},
    };
    for (const auto &[field, inputMethod] : cases) {
        QWidget *editor = editorOf(grid(), 0, field);
        ASSERT_NE(editor, nullptr) << field.toStdString();
        EXPECT_EQ(editor->testAttribute(Qt::WA_InputMethodEnabled), inputMethod)
            << field.toStdString();
    }
}

// Every money column is summed, opening balances included; empty cells count nothing.
TEST_P(AccountsPage, FootersSumEveryMoneyColumn)
{
    // Account 3 is empty in every column, so the sums come from accounts 1 and 2 alone.
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=1000.1,z_shouru=0.2,z_zhichu=3,z_jieru=4,"
                           "z_jiechu=5,z_zhuanru=6,z_zhuanchu=7,z_yue=1000.3 where id=1"));
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=0.2,z_shouru=0.1,z_zhichu=null,z_jieru=-1,"
                           "z_jiechu=null,z_zhuanru=0.5,z_zhuanchu=null,z_yue=-0.75 where id=2"));
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=null,z_shouru=null,z_zhichu=null,"
                           "z_jieru=null,z_jiechu=null,z_zhuanru=null,z_zhuanchu=null,z_yue=null "
                           "where id=3"));
    open();
    // Worked sums: opening 1000.1 + 0.2 = 1000.30, income 0.2 + 0.1 = .30 (no leading zero),
    // expenditure 3, lent-in 4 - 1 = 3, lent-out 5, in 6 + 0.5 = 6.50, out 7, balance 1000.3 -
    // 0.75 = 999.55.
    const std::pair<QString, QString> expected[] = {
        {QStringLiteral("账户名称"), QStringLiteral("合计:")},
        {QStringLiteral("起始金额"), QStringLiteral("￥1000.30")},
        {Income, QStringLiteral("￥.30")},
        {QStringLiteral("支出"), QStringLiteral("￥3.00")},
        {QStringLiteral("借入"), QStringLiteral("￥3.00")},
        {QStringLiteral("借出"), QStringLiteral("￥5.00")},
        {QStringLiteral("转入"), QStringLiteral("￥6.50")},
        {QStringLiteral("转出"), QStringLiteral("￥7.00")},
        {QStringLiteral("余额"), QStringLiteral("￥999.55")},
        {QStringLiteral("备注"), QString()},
    };
    for (const auto &[field, text] : expected)
        EXPECT_EQ(grid()->footerText(field), text) << field.toStdString();
}

TEST_P(AccountsPage, NewAccountWithoutOpeningBalanceGetsZero)
{
    open();
    // Button27 adds a fourth row; Button9 saves after the question that follows.
    click("Button27");
    ASSERT_EQ(rows().recordCount(), 4);
    ASSERT_TRUE(type(grid(), 3, QStringLiteral("账户名称"), QStringLiteral("工资卡")));
    ASSERT_TRUE(type(grid(), 3, QStringLiteral("备注"), QStringLiteral("单位发的")));
    // The reply to the page's next question; true confirms it.
    messages.answer(true);
    click("Button9");
    EXPECT_EQ(messages.messages(),
              (QVector<Message> {{Kind::Question, QStringLiteral("是否确定保存数据？")}}));

    const store::Params name {{QStringLiteral("n"), QStringLiteral("工资卡")}};
    // The opening balance left empty is stored as 0, and so is the balance.
    EXPECT_EQ(
        scalar(QStringLiteral("select z_qcje from z_zhanghu where z_name=:n"), name).toDouble(),
        0.0);
    EXPECT_EQ(
        scalar(QStringLiteral("select z_yue from z_zhanghu where z_name=:n"), name).toDouble(),
        0.0);
    // Reloaded with the totals rebuilt: the opening balance and the balance read 0.
    const int row = rowOf(QStringLiteral("工资卡"));
    ASSERT_GE(row, 0);
    // An unmodified row shows the grid was reloaded from the store after the save.
    EXPECT_FALSE(rows().isRowModified(row));
    EXPECT_EQ(grid()->cellText(row, QStringLiteral("起始金额")), QStringLiteral("￥0.00"));
    EXPECT_EQ(grid()->cellText(row, QStringLiteral("余额")), QStringLiteral("￥0.00"));

    // An explicit rebuild and a reopen must leave the balance at 0.
    store::Query rebuild(db);
    accounts::rebuildAccountTotals(rebuild);
    open();
    EXPECT_EQ(grid()->cellText(rowOf(QStringLiteral("工资卡")), QStringLiteral("余额")),
              QStringLiteral("￥0.00"));
}

TEST_P(AccountsPage, RefusedSaveKeepsTheChanges)
{
    open();
    ASSERT_TRUE(type(grid(), 0, QStringLiteral("起始金额"), QStringLiteral("250")));
    click("Button27");
    // A 51-character name makes the whole save fail with the format notice: the valid 250 on row 0
    // is not written either, and every edit stays pending.
    ASSERT_TRUE(type(grid(), 3, QStringLiteral("账户名称"), QString(51, u'长')));
    messages.answer(true);
    click("Button9");
    EXPECT_EQ(messages.texts(Kind::Notice), QStringList {QStringLiteral("对不起，数据格式不对")});
    EXPECT_EQ(count("z_zhanghu"), 3);
    EXPECT_EQ(scalar(QStringLiteral("select z_qcje from z_zhanghu where id=1")).toDouble(), 0.0);
    ASSERT_EQ(rows().recordCount(), 4);
    EXPECT_TRUE(rows().hasPendingChanges());

    // Corrected, the same changes go through.
    ASSERT_TRUE(type(grid(), 3, QStringLiteral("账户名称"), QStringLiteral("存折")));
    messages.clear();
    messages.answer(true);
    click("Button9");
    EXPECT_TRUE(messages.texts(Kind::Notice).isEmpty());
    EXPECT_EQ(count("z_zhanghu"), 4);
    EXPECT_EQ(scalar(QStringLiteral("select z_qcje from z_zhanghu where id=1")).toDouble(), 250.0);
}

// A save rebuilds the totals: a new account's balance and the balance footer show
// at once, not only when the page is opened again.
TEST_P(AccountsPage, SaveShowsTheNewTotalsAtOnce)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=0"));
    store::Query rebuild(db);
    accounts::rebuildAccountTotals(rebuild);
    open();
    // With every opening balance 0 and the totals rebuilt, the balance footer starts at ￥.00.
    ASSERT_EQ(grid()->footerText(QStringLiteral("余额")), QStringLiteral("￥.00"));
    click("Button27");
    ASSERT_TRUE(type(grid(), 3, QStringLiteral("账户名称"), QStringLiteral("工资卡")));
    ASSERT_TRUE(type(grid(), 3, QStringLiteral("起始金额"), QStringLiteral("100")));
    ASSERT_TRUE(type(grid(), 0, QStringLiteral("起始金额"), QStringLiteral("20.5")));
    messages.answer(true);
    click("Button9");
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定保存数据？")});
    // No reopen between: the new account's balance is 100 and both footers read 100 + 20.5 =
    // 120.50, so the save itself rebuilt and reloaded.
    EXPECT_EQ(grid()->cellText(rowOf(QStringLiteral("工资卡")), QStringLiteral("余额")),
              QStringLiteral("￥100.00"));
    EXPECT_EQ(grid()->footerText(QStringLiteral("起始金额")), QStringLiteral("￥120.50"));
    EXPECT_EQ(grid()->footerText(QStringLiteral("余额")), QStringLiteral("￥120.50"));
}

// An account without a name is refused like any other bad row: nothing is written
// and the changes stay to be corrected.
TEST_P(AccountsPage, AccountWithoutNameIsRefused)
{
    // The null string leaves the name cell untouched; three spaces are typed; both must count as
    // no name.
    const QString blanks[] = {QString(), QStringLiteral("   ")};
    for (const QString &blank : blanks) {
        SCOPED_TRACE(blank.size());
        // Reopened each round, so every round starts from the three stored rows.
        open();
        messages.clear();
        ASSERT_TRUE(type(grid(), 0, QStringLiteral("起始金额"), QStringLiteral("75")));
        click("Button27");
        ASSERT_TRUE(type(grid(), 3, QStringLiteral("起始金额"), QStringLiteral("9")));
        if (!blank.isNull()) {
            ASSERT_TRUE(type(grid(), 3, QStringLiteral("账户名称"), blank));
        }
        messages.answer(true);
        click("Button9");
        EXPECT_EQ(messages.texts(Kind::Notice),
                  QStringList {QStringLiteral("对不起，数据格式不对")});
        EXPECT_EQ(count("z_zhanghu"), 3);
        EXPECT_EQ(scalar(QStringLiteral("select z_qcje from z_zhanghu where id=1")).toDouble(),
                  0.0);
        ASSERT_EQ(rows().recordCount(), 4);
        EXPECT_TRUE(rows().hasPendingChanges());
    }
}

// Ctrl+S saves as "保存" does, a cell still being edited included.
TEST_F(AccountsPage, CtrlSSavesTheCellBeingEdited)
{
    open();
    // The shortcut only fires in an active window, so the test waits for the page to become one.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto *editor = qobject_cast<QLineEdit *>(editorOf(grid(), 0, QStringLiteral("备注")));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Set in the open editor but not committed; Ctrl+S has to commit it before saving.
    editor->setText(QStringLiteral("零用"));
    messages.answer(true);
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    // Lets queued work from the key press run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定保存数据？")});
    // Row 0's id is read from the hidden id column to find the stored row.
    EXPECT_EQ(
        scalar(QStringLiteral("select z_other from z_zhanghu where id=:id"),
               {{QStringLiteral("id"), rows().value(0, rows().fieldIndex(QStringLiteral("编号")))}})
            .toString(),
        QStringLiteral("零用"));
}

TEST_P(AccountsPage, CancelledSaveDiscardsTheChanges)
{
    open();
    const QString before = grid()->cellText(0, QStringLiteral("账户名称"));
    ASSERT_TRUE(type(grid(), 0, QStringLiteral("账户名称"), QStringLiteral("改过的名字")));
    click("Button27");
    // Answering no to the save question discards the edits and the added row: three rows, the old
    // name back.
    messages.answer(false);
    click("Button9");
    EXPECT_EQ(rows().recordCount(), 3);
    EXPECT_EQ(grid()->cellText(0, QStringLiteral("账户名称")), before);
    EXPECT_FALSE(rows().hasPendingChanges());
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定保存数据？")});
}

// "删除" acts on the account last clicked, not on the row the grid opens on.
TEST_F(AccountsPage, CellClickSelectsTheAccount)
{
    open();
    ASSERT_EQ(rows().currentRow(), 0);
    // Row 0 is current on open, but delete needs an account the user clicked, so it refuses.
    click("Button28");
    EXPECT_EQ(messages.texts(Kind::Error),
              QStringList {QStringLiteral("对不起，请先选择要删除的记录")});

    messages.clear();
    // Row 1 is account 2, which is then deleted after the confirmation.
    clickCell(grid(), 1, QStringLiteral("账户名称"));
    EXPECT_EQ(rows().currentRow(), 1);
    EXPECT_EQ(currentId(), QStringLiteral("2"));
    messages.answer(true);
    click("Button28");
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定删除？")});
    EXPECT_EQ(count("z_zhanghu"), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from z_zhanghu where id=2")).toInt(), 0);
}

// The delete guards, in their order, each with its message.
TEST_P(AccountsPage, DeleteGuards)
{
    // Account 1 has an entry; account 2 has a loan and a transfer from account 3.
    entryOn(1);
    db.exec(QStringLiteral("insert into s_jie (j_class,z_id,j_chuMoney,j_ruMoney,j_yuMoney) values "
                           "('Z',2,300,0,300)"));
    db.exec(QStringLiteral(
        "insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values (3,2,'2026-06-02',50)"));
    const QString noSelection = QStringLiteral("对不起，请先选择要删除的记录");
    const QString hasEntries = QStringLiteral("对不起，该账户下有收支明细，不能直接删除。");
    const QString confirm = QStringLiteral("是否确定删除？");

    open();
    // Nothing clicked yet.
    click("Button28");
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {noSelection});

    // A new row, not yet saved, has no id.
    messages.clear();
    // The unsaved fourth row has no id, so delete refuses as with nothing selected, and the row
    // stays.
    click("Button27");
    clickCell(grid(), 3, QStringLiteral("账户名称"));
    click("Button28");
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {noSelection});
    EXPECT_EQ(rows().recordCount(), 4);

    // An account with entries stays.
    open();
    messages.clear();
    clickCell(grid(), 0, QStringLiteral("账户名称"));
    messages.answer(true);
    click("Button28");
    // The confirmation is asked first; the entries check comes after it.
    EXPECT_EQ(messages.texts(), (QStringList {confirm, hasEntries}));
    EXPECT_EQ(count("z_zhanghu"), 3);

    // Answered Cancel: nothing happens.
    messages.clear();
    clickCell(grid(), 1, QStringLiteral("账户名称"));
    messages.answer(false);
    click("Button28");
    EXPECT_EQ(messages.texts(), QStringList {confirm});
    EXPECT_EQ(count("z_zhanghu"), 3);

    // Loans and transfers do not hold an account back; they stay in their tables.
    messages.clear();
    messages.answer(true);
    click("Button28");
    EXPECT_EQ(messages.texts(), QStringList {confirm});
    // Account 2 goes though a loan and a transfer name it; both rows remain in their tables.
    EXPECT_EQ(count("z_zhanghu"), 2);
    EXPECT_EQ(rows().recordCount(), 2);
    EXPECT_EQ(count("s_jie"), 1);
    EXPECT_EQ(count("s_zhanghistory"), 1);

    // The deleted account is no longer selected: nothing is until the next click.
    messages.clear();
    // After a delete nothing is selected, so delete refuses until the next click.
    click("Button28");
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {noSelection});
    EXPECT_EQ(count("z_zhanghu"), 2);

    messages.clear();
    // With accounts 1 and 3 left, row 1 is account 3, which has no entries and is deleted.
    clickCell(grid(), 1, QStringLiteral("账户名称"));
    messages.answer(true);
    click("Button28");
    EXPECT_EQ(count("z_zhanghu"), 1);

    // The last account is never deleted, whatever is selected.
    messages.clear();
    // Only account 1 is left: the refusal comes as an error alone, without the confirmation
    // question.
    clickCell(grid(), 0, QStringLiteral("账户名称"));
    click("Button28");
    EXPECT_EQ(messages.messages(),
              (QVector<Message> {{Kind::Error, QStringLiteral("错误提示：至少保留一个类别！")}}));
    EXPECT_EQ(count("z_zhanghu"), 1);
}

// A new row not yet saved does not count as a second account: the last stored
// account still cannot be deleted.
TEST_P(AccountsPage, LastStoredAccountStaysBesideANewRow)
{
    // One stored account plus an unsaved row gives two grid rows, but the guard counts stored
    // accounts, so delete is refused and both rows stay.
    db.exec(QStringLiteral("delete from z_zhanghu where id>1"));
    open();
    click("Button27");
    ASSERT_EQ(rows().recordCount(), 2);
    clickCell(grid(), 0, QStringLiteral("账户名称"));
    ASSERT_EQ(rows().currentRow(), 0);
    ASSERT_EQ(currentId(), QStringLiteral("1"));
    messages.answer(true);
    click("Button28");
    EXPECT_EQ(messages.messages(),
              (QVector<Message> {{Kind::Error, QStringLiteral("错误提示：至少保留一个类别！")}}));
    EXPECT_EQ(count("z_zhanghu"), 1);
    EXPECT_EQ(rows().recordCount(), 2);
}

TEST_P(AccountsPage, ChartsFollowTheAccountsEachTimeTheTabShows)
{
    // Balances 100, 200, 300, incomes 10, 20, 30 and expenditures 1, 2, 3 by id, so each chart's
    // slices can be checked in id order.
    db.exec(QStringLiteral("update z_zhanghu set z_yue=100*id, z_shouru=10*id, z_zhichu=id"));
    open();
    auto *tabs = control<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("账户管理"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The values of the chart's first series when it is a pie; empty when the chart has no series
    // or the first one is not a pie.
    const auto slices = [&](const char *chart) {
        std::vector<double> out;
        QChart *c = control<QChartView>(chart)->chart();
        if (auto *pie
            = c->series().isEmpty() ? nullptr : qobject_cast<QPieSeries *>(c->series().first())) {
            for (const QPieSlice *s : pie->slices())
                out.push_back(s->value());
        }
        return out;
    };
    tabs->setCurrentIndex(1);
    EXPECT_EQ(slices("DBChart1"), (std::vector<double> {100, 200, 300}));
    EXPECT_EQ(slices("DBChart2"), (std::vector<double> {10, 20, 30}));
    EXPECT_EQ(slices("DBChart3"), (std::vector<double> {1, 2, 3}));
    EXPECT_EQ(control<QChartView>("DBChart2")->chart()->title(),
              QStringLiteral("账户收入资金分布图"));
    EXPECT_EQ(control<QChartView>("DBChart3")->chart()->title(),
              QStringLiteral("账户支出资金分布图"));

    // Showing the tab again after a balance changes gives 100, 200, 5, so the charts reload each
    // time the tab shows, not once.
    db.exec(QStringLiteral("update z_zhanghu set z_yue=5 where id=3"));
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(slices("DBChart1"), (std::vector<double> {100, 200, 5}));
    EXPECT_TRUE(messages.isEmpty());
}

// Each TEST_P case runs once per engine from bothEngines, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, AccountsPage, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
