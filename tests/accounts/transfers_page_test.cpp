// The transfers page, driven through its controls on a starter database.
#include "page_fixture.h"
#include "refused_writes.h"

#include "accounts/account_totals.h"
#include "accounts/transfers_page.h"

#include <QDateEdit>
#include <QHeaderView>

namespace {

class TransfersPage : public testsupport::OnBothEngines<PageFixture<accounts::TransfersPage>>
{
protected:
    widgets::DataGrid *grid() { return control<widgets::DataGrid>("DBGridEh7"); }
    store::Query &rows() { return *grid()->query(); }

    void transfer(int from, int to, const char *day, double amount)
    {
        db.exec(QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values "
                               "(:a,:b,:d,:m)"),
                {{QStringLiteral("a"), from},
                 {QStringLiteral("b"), to},
                 {QStringLiteral("d"), QString::fromLatin1(day)},
                 {QStringLiteral("m"), amount}});
    }

    QString accountName(int id)
    {
        return scalar(QStringLiteral("select z_name from z_zhanghu where id=:id"),
                      {{QStringLiteral("id"), id}})
            .toString();
    }

    // Fills a new row through its cells: date, both accounts by name, amount.
    void fillRow(int row, const QDate &day, int from, int to, const QString &amount)
    {
        ASSERT_TRUE(type(grid(), row, QStringLiteral("转账时间"), day));
        ASSERT_TRUE(type(grid(), row, QStringLiteral("转出账户"), accountName(from)));
        ASSERT_TRUE(type(grid(), row, QStringLiteral("转入账户"), accountName(to)));
        ASSERT_TRUE(type(grid(), row, QStringLiteral("转账金额"), amount));
    }

    void save(bool ok = true)
    {
        messages.answer(ok);
        click("Button40");
    }

    // z_zhuanru, z_zhuanchu, z_yue of an account, as text.
    std::vector<std::string> transferSums(int account)
    {
        std::vector<std::string> out;
        for (const char *column : {"z_zhuanru", "z_zhuanchu", "z_yue"}) {
            out.push_back(scalar(QStringLiteral("select ") + QString::fromLatin1(column)
                                     + QStringLiteral(" from z_zhanghu where id=:id"),
                                 {{QStringLiteral("id"), account}})
                              .toString()
                              .toStdString());
        }
        return out;
    }

    void rebuild()
    {
        store::Query q(db);
        accounts::rebuildAccountTotals(q);
    }
};

TEST_P(TransfersPage, OpensOnThisMonthUpToToday)
{
    transfer(1, 2, "2026-05-31", 1);
    transfer(1, 2, "2026-06-01", 2);
    transfer(1, 2, "2026-06-15", 3);
    transfer(1, 2, "2026-06-16", 4);
    open(QDate(2026, 6, 15));
    EXPECT_EQ(control<QDateEdit>("DateTimePicker1")->date(), QDate(2026, 6, 1));
    EXPECT_EQ(control<QDateEdit>("DateTimePicker2")->date(), QDate(2026, 6, 15));
    ASSERT_EQ(rows().recordCount(), 2); // both ends included, later days not listed
    EXPECT_EQ(grid()->cellText(0, QStringLiteral("转账时间")), QStringLiteral("2026-06-01"));
    EXPECT_EQ(grid()->cellText(1, QStringLiteral("转出账户")), accountName(1));
    EXPECT_EQ(grid()->cellText(1, QStringLiteral("转入账户")), accountName(2));

    // Columns: id, zh1, zh2 hidden; date, from, to, amount, note in that order.
    QHeaderView *header = grid()->horizontalHeader();
    const QStringList order
        = {QStringLiteral("转账时间"), QStringLiteral("转出账户"), QStringLiteral("转入账户"),
           QStringLiteral("转账金额"), QStringLiteral("备注")};
    for (const char *hidden : {"id", "zh1", "zh2"})
        EXPECT_TRUE(grid()->isColumnHidden(rows().fieldIndex(QString::fromLatin1(hidden))));
    for (int i = 1; i < order.size(); ++i) {
        EXPECT_LT(header->visualIndex(rows().fieldIndex(order[i - 1])),
                  header->visualIndex(rows().fieldIndex(order[i])));
    }
    EXPECT_EQ(grid()->columnWidth(rows().fieldIndex(QStringLiteral("转出账户"))), 90);

    control<QDateEdit>("DateTimePicker2")->setDate(QDate(2026, 6, 30));
    click("Button41");
    EXPECT_EQ(rows().recordCount(), 3);
}

// The amount is typed with Latin keys; the note keeps the input method.
TEST_F(TransfersPage, AmountEditorTakesLatinKeys)
{
    transfer(1, 2, "2026-06-02", 8);
    open();
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("转账金额"), false},
        {QStringLiteral("备注"), true},
    };
    for (const auto &[field, inputMethod] : cases) {
        QWidget *editor = editorOf(grid(), 0, field);
        ASSERT_NE(editor, nullptr) << field.toStdString();
        EXPECT_EQ(editor->testAttribute(Qt::WA_InputMethodEnabled), inputMethod)
            << field.toStdString();
    }
}

// Entered through the lookup cells, stored with both keys; the next rebuild moves
// both balances, and a self-transfer leaves its account's balance alone.
TEST_P(TransfersPage, SavedTransfersMoveBalancesAfterTheRebuild)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=1000"));
    open();
    click("Button38");
    fillRow(0, QDate(2026, 6, 3), 1, 2, QStringLiteral("300.5"));
    click("Button38");
    fillRow(1, QDate(2026, 6, 4), 3, 3, QStringLiteral("70"));
    save();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定保存数据？")});
    EXPECT_FALSE(rows().hasPendingChanges());
    EXPECT_EQ(
        scalar(QStringLiteral("select zh1*10+zh2 from s_zhanghistory where zXmoney=300.5")).toInt(),
        12);
    EXPECT_EQ(scalar(QStringLiteral("select zdate from s_zhanghistory where zh1=3")).toDate(),
              QDate(2026, 6, 4));
    // Saving changes no total.
    EXPECT_EQ(transferSums(1), (std::vector<std::string> {"0", "0", "0"}));

    rebuild();
    EXPECT_EQ(transferSums(1), (std::vector<std::string> {"0", "300.5", "699.5"}));
    EXPECT_EQ(transferSums(2), (std::vector<std::string> {"300.5", "0", "1300.5"}));
    EXPECT_EQ(transferSums(3), (std::vector<std::string> {"70", "70", "1000"}));
}

// Any refusal shows the one message; the typed rows stay and can be completed.
TEST_P(TransfersPage, RefusedSaveKeepsTheRows)
{
    open();
    click("Button38");
    fillRow(0, QDate(2026, 6, 3), 1, 2, QStringLiteral("10"));
    click("Button38");
    ASSERT_TRUE(type(grid(), 1, QStringLiteral("转账时间"), QVariant())); // date cleared
    ASSERT_TRUE(type(grid(), 1, QStringLiteral("转出账户"), accountName(2)));
    ASSERT_TRUE(type(grid(), 1, QStringLiteral("转入账户"), accountName(1)));
    ASSERT_TRUE(type(grid(), 1, QStringLiteral("转账金额"), QStringLiteral("5")));
    save();
    EXPECT_EQ(messages.texts(Kind::Notice), QStringList {QStringLiteral("对不起，请选择时间")});
    EXPECT_EQ(count("s_zhanghistory"), 0);
    EXPECT_EQ(rows().recordCount(), 2);
    EXPECT_TRUE(rows().hasPendingChanges());

    ASSERT_TRUE(type(grid(), 1, QStringLiteral("转账时间"), QDate(2026, 6, 5)));
    messages.clear();
    save();
    EXPECT_TRUE(messages.texts(Kind::Notice).isEmpty());
    EXPECT_EQ(count("s_zhanghistory"), 2);
}

// A row missing one of the four required values is not sent; the message names what
// is missing and the row stays to be completed.
TEST_P(TransfersPage, SaveNamesTheMissingValue)
{
    const std::pair<const char *, QString> cases[] = {
        {"转账时间", QStringLiteral("对不起，请选择时间")},
        {"转出账户", QStringLiteral("对不起，请选择转出账户")},
        {"转入账户", QStringLiteral("对不起，请选择转入账户")},
        {"转账金额", QStringLiteral("对不起，请输入金额")},
    };
    for (const auto &[missing, message] : cases) {
        SCOPED_TRACE(missing);
        open();
        click("Button38");
        fillRow(0, QDate(2026, 6, 3), 1, 2, QStringLiteral("10"));
        ASSERT_TRUE(type(grid(), 0, QString::fromUtf8(missing), QVariant()));
        messages.clear();
        save();
        EXPECT_EQ(messages.texts(Kind::Notice), QStringList {message});
        EXPECT_EQ(count("s_zhanghistory"), 0);
        EXPECT_TRUE(rows().hasPendingChanges());
    }
}

// A new row starts dated today: accounts and amount are all it needs.
TEST_P(TransfersPage, NewRowStartsDatedToday)
{
    open(QDate(2026, 6, 15));
    click("Button38");
    EXPECT_EQ(grid()->cellText(0, QStringLiteral("转账时间")), QStringLiteral("2026-06-15"));
    ASSERT_TRUE(type(grid(), 0, QStringLiteral("转出账户"), accountName(1)));
    ASSERT_TRUE(type(grid(), 0, QStringLiteral("转入账户"), accountName(2)));
    ASSERT_TRUE(type(grid(), 0, QStringLiteral("转账金额"), QStringLiteral("12")));
    save();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定保存数据？")});
    EXPECT_EQ(scalar(QStringLiteral("select zdate from s_zhanghistory")).toDate(),
              QDate(2026, 6, 15));
}

// 取消 of the save question goes back to editing with the typed row kept.
TEST_P(TransfersPage, CancelledSaveKeepsTheEdits)
{
    transfer(1, 2, "2026-06-02", 8);
    open();
    click("Button38");
    fillRow(1, QDate(2026, 6, 3), 1, 2, QStringLiteral("10"));
    save(false);
    EXPECT_EQ(rows().recordCount(), 2);
    EXPECT_TRUE(rows().hasPendingChanges());
    EXPECT_EQ(count("s_zhanghistory"), 1);
}

// A press in an empty list starts a new row; in a list with rows it adds none.
TEST_F(TransfersPage, MousePressStartsEditing)
{
    open();
    ASSERT_EQ(rows().recordCount(), 0);
    QTest::mousePress(grid()->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    ASSERT_EQ(rows().recordCount(), 1);
    EXPECT_TRUE(rows().isRowModified(0));
    fillRow(0, QDate(2026, 6, 3), 2, 1, QStringLiteral("12"));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(rows().recordCount(), 1);
    save();
    EXPECT_EQ(count("s_zhanghistory"), 1);
}

TEST_P(TransfersPage, DeleteZeroesTransferSumsUntilTheRebuild)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=100"));
    transfer(1, 2, "2026-06-02", 40);
    transfer(2, 3, "2026-06-03", 15);
    rebuild();
    open();
    ASSERT_EQ(rows().recordCount(), 2);
    const QString id = rows().value(0, rows().fieldIndex(QStringLiteral("id"))).toString();
    rows().setCurrentRow(0);

    // Cancel keeps everything.
    messages.answer(false);
    click("Button39");
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定删除？") + id});
    EXPECT_EQ(count("s_zhanghistory"), 2);

    messages.clear();
    messages.answer(true);
    click("Button39");
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("是否确定删除？") + id});
    EXPECT_EQ(count("s_zhanghistory"), 1);
    EXPECT_EQ(rows().recordCount(), 1);
    // Every account's transfer sums read 0; balances are untouched.
    EXPECT_EQ(transferSums(1), (std::vector<std::string> {"0", "0", "60"}));
    EXPECT_EQ(transferSums(2), (std::vector<std::string> {"0", "0", "125"}));
    EXPECT_EQ(transferSums(3), (std::vector<std::string> {"0", "0", "115"}));

    rebuild();
    EXPECT_EQ(transferSums(1), (std::vector<std::string> {"0", "0", "100"}));
    EXPECT_EQ(transferSums(2), (std::vector<std::string> {"0", "15", "85"}));
    EXPECT_EQ(transferSums(3), (std::vector<std::string> {"15", "0", "115"}));
}

// A new, unsaved row, or no row at all: delete does nothing and says nothing.
TEST_P(TransfersPage, DeleteWithoutIdDoesNothing)
{
    transfer(1, 2, "2026-06-02", 40);
    open();
    click("Button38");
    click("Button39");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(rows().recordCount(), 2);

    control<QDateEdit>("DateTimePicker1")->setDate(QDate(2020, 1, 1));
    control<QDateEdit>("DateTimePicker2")->setDate(QDate(2020, 1, 2));
    click("Button41");
    ASSERT_EQ(rows().recordCount(), 0);
    click("Button39");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(count("s_zhanghistory"), 1);
}

// The delete and the zeroing of the sums stand or fall together: a statement refused
// midway leaves the transfer and every sum as they were.
TEST_P(TransfersPage, DeleteRefusedMidwayChangesNothing)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=100"));
    transfer(1, 2, "2026-06-02", 40);
    transfer(2, 3, "2026-06-03", 15);
    rebuild();
    const char *refusedColumns[] = {"z_zhuanru", "z_zhuanchu"};
    for (const char *column : refusedColumns) {
        SCOPED_TRACE(column);
        testsupport::RefusedWrites refused(
            db,
            {.name = QStringLiteral("refuse_") + QString::fromLatin1(column),
             .write = testsupport::Refusal::Write::Update,
             .table = QStringLiteral("z_zhanghu"),
             .updatedColumn = QString::fromLatin1(column)});
        open();
        rows().setCurrentRow(0);
        messages.clear();
        messages.answer(true);
        click("Button39");
        EXPECT_EQ(messages.texts(Kind::GeneralError).size(), 1);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(count("s_zhanghistory"), 2);
        EXPECT_EQ(transferSums(1), (std::vector<std::string> {"0", "40", "60"}));
        EXPECT_EQ(transferSums(2), (std::vector<std::string> {"40", "15", "125"}));
        EXPECT_EQ(transferSums(3), (std::vector<std::string> {"15", "0", "115"}));
        refused.lift();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TransfersPage, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
