// The sums the store keeps with every write equal a fresh grouping of the rows and the
// full rebuild of the account totals, after any sequence of writes; an old file gets
// them once.
#include "accounts/account_totals.h"
#include "billimport/importer.h"
#include "settings/data_maintenance.h"
#include "store/connection.h"
#include "store/kept_report_sums.h"
#include "store/kept_sums.h"
#include "store/kept_sums_schema.h"
#include "store/money.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// Runs the statement and returns the first column of its first row as an integer, or 0 when no row
// comes back; this is how callers read a count, a single id or a single stored figure.
qint64 number(store::Connection &db, const QString &sql)
{
    const auto rows = store::selectNative(db, sql);
    return rows.empty() ? 0 : rows.front().value(0).toLongLong();
}

// Joins the kept-sum checks with the account-total checks, so an empty list means both the kept
// sums and the stored account totals agree with what a full count of the rows gives.
QStringList allDifferences(store::Connection &db)
{
    return store::kept::differences(db) + accounts::accountTotalsDifferences(db);
}

// Writes of every kind the program makes, drawn at random with a fixed seed.
class RandomBook
{
public:
    // The seed is fixed, so every run makes the same writes in the same order, and a batch that
    // fails can be reproduced.
    explicit RandomBook(store::Connection &db) : m_db(db), m_rng(20261213) { }

    void step()
    {
        // Each value from 0 to 99 is equally likely, so the gaps between thresholds are
        // percentages: 30 new entries, 15 edits, 8 entry deletes, 8 new loans, 6 loan changes, 3
        // loan deletes, 6 new transfers, 3 transfer edits, 2 transfer deletes, 4 category, 2
        // member and 2 account changes, 8 imports, 1 wipe, and 2 rolled-back writes (98 and 99).
        const int what = pick(0, 99);
        if (what < 30)
            addEntry();
        else if (what < 45)
            editEntry();
        else if (what < 53)
            deleteRows(u"s_shouru"_s);
        else if (what < 61)
            addLoan();
        else if (what < 67)
            repayLoan();
        else if (what < 70)
            deleteRows(u"s_jie"_s);
        else if (what < 76)
            addTransfer();
        else if (what < 79)
            editTransfer();
        else if (what < 81)
            deleteRows(u"s_zhanghistory"_s);
        else if (what < 85)
            changeCategory();
        else if (what < 87)
            changeMember();
        else if (what < 89)
            changeAccount();
        else if (what < 97)
            importBatch();
        else if (what < 98)
            wipe();
        else
            rolledBackWrite();
    }

private:
    // Both ends are included, so pick(0, 9) has ten outcomes.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // Whole yuan, cents, an amount of four decimals, a negative one, or none at all.
    QVariant amount()
    {
        // Out of ten draws: 1 gives no amount, 1 a negative amount from -50.00 to -0.01, 1 a
        // four-decimal amount from 0.0001 to 9.9999, 2 a whole integer from 0 to 3000, and the
        // other 5 a cent amount from 0.01 to 5000.00.
        switch (pick(0, 9)) {
        case 0:
            return QVariant();
        case 1:
            return pick(-5000, -1) / 100.0;
        case 2:
            return pick(1, 99999) / 10000.0;
        case 3:
        case 4:
            return pick(0, 3000);
        default:
            return pick(1, 500000) / 100.0;
        }
    }

    QVariant day()
    {
        // About 1 draw in 41 gives no date. Otherwise the date falls in the 801 days from
        // 2023-01-01, and 1 in 11 of those also carries a time of day, so the date column holds
        // texts of two lengths.
        if (pick(0, 40) == 0)
            return QVariant();
        const QString text = QDate(2023, 1, 1).addDays(pick(0, 800)).toString(Qt::ISODate);
        return pick(0, 10) == 0 ? QVariant(text + u" 12:30:00"_s) : QVariant(text);
    }

    // An id of the table, now and then one that does not exist or none.
    QVariant idOf(const QString &table, bool mayBeNull = true)
    {
        // One draw in 31 gives 9999 and, when nulls are allowed, one more gives no id; the rest
        // take a real row. With mayBeNull false, r == 1 simply falls through to a real row.
        const int r = pick(0, 30);
        if (r == 0)
            return 9999;
        if (r == 1 && mayBeNull)
            return QVariant();
        const qint64 id = someRow(table);
        // When the table is empty, 9998 is returned in place of a row, so the id is still not
        // null.
        return id == 0 ? QVariant(9998) : QVariant(id);
    }

    void addEntry()
    {
        // Every entry is inserted with class 'Z', but its category, member, account, amount and
        // date are random, including nulls and odd ids.
        m_db.exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,f_class) "
                  u"values (:c,:a,:u,:z,:d,'Z')"_s,
                  {{u"c"_s, idOf(u"s_fenlei"_s)},
                   {u"a"_s, amount()},
                   {u"u"_s, idOf(u"s_user"_s)},
                   {u"z"_s, idOf(u"z_zhanghu"_s)},
                   {u"d"_s, day()}});
    }

    // A row's id drawn with the test's own generator (0 when the table is empty).
    qint64 someRow(const QString &table)
    {
        // The offset is drawn from 0 to rows-1 over ids in ascending order. Because the draw uses
        // the seeded generator and a fixed order, the chosen row is reproducible. A 64-bit
        // distribution is used because the count is a qint64.
        const qint64 rows = number(m_db, u"SELECT count(*) FROM %1"_s.arg(table));
        if (rows == 0)
            return 0;
        return number(m_db,
                      u"SELECT id FROM %1 ORDER BY id LIMIT 1 OFFSET %2"_s.arg(table).arg(
                          std::uniform_int_distribution<qint64>(0, rows - 1)(m_rng)));
    }

    // Gives a null value for an empty table; every caller checks for this or lets an update with a
    // null id match nothing.
    QVariant anyRow(const QString &table)
    {
        const qint64 id = someRow(table);
        return id == 0 ? QVariant() : QVariant(id);
    }

    void editEntry()
    {
        const QVariant id = anyRow(u"s_shouru"_s);
        if (!id.isValid())
            return;
        // The order of these columns must match the switch below: case c fills columns[c], and the
        // default case (5) writes a text note into s_other.
        static const char *const columns[]
            = {"f_fenleiid", "s_jine", "s_userid", "s_zhanghuid", "s_date", "s_other"};
        const int c = pick(0, 5);
        QVariant value;
        switch (c) {
        case 0:
            value = idOf(u"s_fenlei"_s);
            break;
        case 1:
            value = amount();
            break;
        case 2:
            value = idOf(u"s_user"_s);
            break;
        case 3:
            value = idOf(u"z_zhanghu"_s);
            break;
        case 4:
            value = day();
            break;
        default:
            value = u"备注"_s;
        }
        // The column name has to be spliced into the SQL text because a bound parameter can only
        // stand for a value, not a column name; the new value itself is bound.
        m_db.exec(u"update s_shouru set %1=:v where id=:id"_s.arg(QString::fromLatin1(columns[c])),
                  {{u"v"_s, value}, {u"id"_s, id}});
    }

    void deleteRows(const QString &table)
    {
        // Removes one random row; nothing happens when the table is empty.
        const QVariant id = anyRow(table);
        if (id.isValid())
            m_db.exec(u"delete from %1 where id=:id"_s.arg(table), {{u"id"_s, id}});
    }

    void addLoan()
    {
        // The single draw is bound as :m to both j_chuMoney and j_yuMoney, so a new loan starts
        // with its whole amount outstanding and 0 repaid. If the draw is null, both columns are
        // null.
        const QVariant lent = amount();
        // The class is lowercase 's' in 1 draw of 7; otherwise it is 'S' or 'Z' with equal odds.
        m_db.exec(u"insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney,"
                  u"j_jiekuanren) values (:c,:d,:z,:m,0,:m,'张三')"_s,
                  {{u"c"_s, pick(0, 6) == 0 ? u"s"_s : (pick(0, 1) ? u"S"_s : u"Z"_s)},
                   {u"d"_s, day()},
                   {u"z"_s, idOf(u"z_zhanghu"_s)},
                   {u"m"_s, lent}});
    }

    void repayLoan()
    {
        const QVariant id = anyRow(u"s_jie"_s);
        if (!id.isValid())
            return;
        // One draw in six moves the loan to another class and account. Otherwise a repayment of
        // 0.01 to 99.99 is added to j_ruMoney and taken off j_yuMoney; for a loan with a null
        // amount the SQL arithmetic stays null.
        if (pick(0, 5) == 0)
            m_db.exec(u"update s_jie set j_class=:c, z_id=:z where id=:id"_s,
                      {{u"c"_s, pick(0, 1) ? u"S"_s : u"Z"_s},
                       {u"z"_s, idOf(u"z_zhanghu"_s)},
                       {u"id"_s, id}});
        else
            m_db.exec(u"update s_jie set j_ruMoney=j_ruMoney+:r, j_yuMoney=j_yuMoney-:r where "
                      u"id=:id"_s,
                      {{u"r"_s, pick(1, 9999) / 100.0}, {u"id"_s, id}});
    }

    void addTransfer()
    {
        // Both accounts are drawn with mayBeNull false, so neither is ever null, but the two may
        // be the same account or 9999/9998. The date is fixed.
        m_db.exec(u"insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values (:a,:b,:d,:m)"_s,
                  {{u"a"_s, idOf(u"z_zhanghu"_s, false)},
                   {u"b"_s, idOf(u"z_zhanghu"_s, false)},
                   {u"d"_s, u"2024-05-06"_s},
                   {u"m"_s, pick(1, 99999) / 100.0}});
    }

    void editTransfer()
    {
        const QVariant id = anyRow(u"s_zhanghistory"_s);
        if (id.isValid())
            m_db.exec(u"update s_zhanghistory set zh2=:b, zXmoney=:m where id=:id"_s,
                      {{u"b"_s, idOf(u"z_zhanghu"_s, false)},
                       {u"m"_s, pick(1, 99999) / 10000.0},
                       {u"id"_s, id}});
    }

    // A new category, one moved under another top, a top that changes class or one
    // that goes.
    void changeCategory()
    {
        // The id may be null on an empty table; the update and delete branches then match no row,
        // while the insert branch still runs.
        const QVariant id = anyRow(u"s_fenlei"_s);
        switch (pick(0, 3)) {
        case 0:
            // The parent always comes from idOf with nulls excluded, and m_names makes each name
            // distinct.
            m_db.exec(u"insert into s_fenlei (f_id,f_class,f_name) values (:p,'Z',:n)"_s,
                      {{u"p"_s, idOf(u"s_fenlei"_s, false)}, {u"n"_s, u"类%1"_s.arg(++m_names)}});
            break;
        case 1:
            m_db.exec(u"update s_fenlei set f_id=:p where id=:id"_s,
                      {{u"p"_s, idOf(u"s_fenlei"_s, false)}, {u"id"_s, id}});
            break;
        case 2:
            m_db.exec(u"update s_fenlei set f_class=:c where id=:id"_s,
                      {{u"c"_s, pick(0, 1) ? u"s"_s : u"Z"_s}, {u"id"_s, id}});
            break;
        default:
            m_db.exec(u"delete from s_fenlei where id=:id"_s, {{u"id"_s, id}});
        }
    }

    void changeMember()
    {
        // Half the draws add a member with an empty password; the other half delete a random one.
        if (pick(0, 1))
            m_db.exec(u"insert into s_user (sys_name,sys_pwd) values (:n,'')"_s,
                      {{u"n"_s, u"人%1"_s.arg(++m_names)}});
        else
            deleteRows(u"s_user"_s);
    }

    void changeAccount()
    {
        switch (pick(0, 2)) {
        case 0:
            m_db.exec(u"insert into z_zhanghu (z_name,z_qcje,z_shouru,z_zhichu,z_jieru,z_jiechu,"
                      u"z_zhuanru,z_zhuanchu,z_yue) values (:n,:q,0,0,0,0,0,0,0)"_s,
                      {{u"n"_s, u"账%1"_s.arg(++m_names)}, {u"q"_s, amount()}});
            break;
        case 1:
            m_db.exec(u"update z_zhanghu set z_qcje=:q where id=:id"_s,
                      {{u"q"_s, amount()}, {u"id"_s, anyRow(u"z_zhanghu"_s)}});
            break;
        default:
            deleteRows(u"z_zhanghu"_s);
        }
    }

    // A bill's trades booked by the bill import: many entries in one transaction.
    void importBatch()
    {
        // One BookContext serves both the choice of ids and the booking call. The lambda picks a
        // random id among the choices, or leaves it empty when there are none.
        const billimport::BookContext books(m_db);
        const auto some = [this](const QVector<billimport::Choice> &choices) {
            return choices.isEmpty()
                ? std::optional<qint64>()
                : std::optional<qint64>(choices[pick(0, int(choices.size()) - 1)].id);
        };
        QVector<billimport::ImportRow> rows;
        // A batch holds 5 to 40 rows. One row in three is income, amounts run from 1 to 5,000,000
        // units, and the running m_orders keeps every order number distinct across batches.
        for (int i = pick(5, 40); i > 0; --i) {
            billimport::ImportRow row;
            const bool income = pick(0, 2) == 0;
            row.record.line = i;
            row.record.time = QDateTime(QDate(2023, 1, 1).addDays(pick(0, 800)), QTime(9, 30));
            row.record.kind
                = income ? billimport::TradeKind::Income : billimport::TradeKind::Expenditure;
            row.record.amount = store::Money::fromUnits(pick(1, 5'000'000));
            row.record.counterparty = u"商户"_s;
            row.record.status = u"交易成功"_s;
            row.record.orderNumber = u"T%1"_s.arg(++m_orders);
            row.ticked = true;
            row.categoryId = some(books.categories(income ? store::EntryClass::Income
                                                          : store::EntryClass::Expenditure));
            row.accountId = some(books.accounts());
            // A row without a member falls back to member 1, while category and account may stay
            // empty.
            row.memberId = some(books.members()).value_or(1);
            rows << row;
        }
        // A refused bill is caught so that the random run goes on after this step.
        try {
            billimport::bookRows(m_db, billimport::BillSource::Alipay, rows, books);
        } catch (const billimport::ImportRefused &) {
            // A book without a category of the class or an account takes no bill.
        }
    }

    // The settings page's wipe of every entry, loan and transfer.
    void wipe() { settings::wipeBooks(m_db); }

    void rolledBackWrite()
    {
        // The transaction is never committed. The check after the batch therefore covers whatever
        // leaving this scope does to the three writes and to the sums they touched.
        store::Transaction transaction(m_db);
        addEntry();
        addTransfer();
        addLoan();
    }

    store::Connection &m_db;
    std::mt19937 m_rng;
    // One counter is shared by categories, members and accounts, so every generated name differs
    // from all others.
    int m_names = 0;
    // Feeds the order numbers in importBatch.
    int m_orders = 0;
};

TEST(KeptSums, EqualAFreshCountAfterEveryBatchOfRandomWrites)
{
    testsupport::TempDatabase t;
    store::Connection &db = t.db();
    RandomBook book(db);
    // 40 batches of 15 steps make 600 writes, checked after each batch, so a failure names the
    // first batch that went wrong.
    for (int batch = 0; batch < 40; ++batch) {
        for (int i = 0; i < 15; ++i)
            book.step();
        const QStringList differences = allDifferences(db);
        ASSERT_TRUE(differences.isEmpty()) << "batch " << batch << ":\n"
                                           << differences.join(u'\n').toStdString();
    }
    // Shows the writes actually reached the monthly sums, so an empty difference list is not just
    // the result of an empty store.
    EXPECT_GT(number(db, u"SELECT count(*) FROM k_month"_s), 0);
}

// The figures the full rebuild stores, value and type, for amounts of every kind.
TEST(KeptSums, AccountTotalsAreTheFullRebuildsToTheType)
{
    testsupport::TempDatabase t;
    store::Connection &db = t.db();
    const QString entry = u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) "
                          u"values (:c,:a,1,:z,'2024-01-02')"_s;
    // Account 1: 1.5 + 1.5 (whole, from fractions); 2: only an empty amount; 3: 0.1+0.2.
    for (const QVariant &a : {QVariant(1.5), QVariant(1.5)})
        db.exec(entry, {{u"c"_s, 2}, {u"a"_s, a}, {u"z"_s, 1}});
    // Account 2 gets only a null amount, so its expenditure total must stay null rather than 0.
    db.exec(entry, {{u"c"_s, 2}, {u"a"_s, QVariant()}, {u"z"_s, 2}});
    // Account 3 gets 0.1 + 0.2; adding these as doubles gives 0.30000000000000004, but the rebuild
    // must store exactly 0.3, which is what the exact equality below checks.
    for (const QVariant &a : {QVariant(0.1), QVariant(0.2)})
        db.exec(entry, {{u"c"_s, 2}, {u"a"_s, a}, {u"z"_s, 3}});
    store::Query q(db);
    accounts::rebuildAccountTotals(q);
    const auto rows = store::selectNative(
        db, u"SELECT typeof(z_zhichu), z_zhichu FROM z_zhanghu WHERE id <= 3 ORDER BY id"_s);
    ASSERT_EQ(rows.size(), 3u);
    // Guards the premise: the entries above count as expenditure only if category 2 has class 'Z',
    // so z_zhichu is the column to read.
    ASSERT_EQ(number(db, u"SELECT count(*) FROM v_fenlei WHERE id = 2 AND f_class = 'Z'"_s), 1)
        << "category 2 of the starter book is an expenditure";
    EXPECT_EQ(rows[0].value(0).toString(), u"integer"_s);
    EXPECT_EQ(rows[0].value(1).toLongLong(), 3);
    EXPECT_EQ(rows[1].value(0).toString(), u"null"_s);
    EXPECT_EQ(rows[2].value(0).toString(), u"real"_s);
    EXPECT_EQ(rows[2].value(1).toDouble(), 0.3);
    EXPECT_TRUE(allDifferences(db).isEmpty()) << allDifferences(db).join(u'\n').toStdString();
}

// Sums beyond the integer's end are refused as the full rebuild refuses them; once the
// rows that made them are gone the kept totals are exact again.
TEST(KeptSums, TotalsBeyondTheRangeLeaveNothingBehind)
{
    testsupport::TempDatabase t;
    store::Connection &db = t.db();
    store::Query q(db);
    const QString entry = u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) "
                          u"values (2,:a,1,1,'2026-12-01')"_s;
    // 11 × 92,233,720,368,547 = 1,014,570,924,054,017, which is beyond the largest Money of
    // 922,337,203,685,477.5807; ten such rows (922,337,203,685,470) would still fit.
    for (int i = 0; i < 11; ++i)
        db.exec(entry, {{u"a"_s, Q_INT64_C(92'233'720'368'547)}});
    EXPECT_THROW(accounts::rebuildAccountTotals(q), store::MoneyOverflow);
    // After the refused rebuild, the rows are cleared and a single 25 is booked; the total must
    // then read exactly 25, with nothing carried over from the refused sums.
    db.exec(u"delete from s_shouru"_s);
    db.exec(entry, {{u"a"_s, 25}});
    accounts::rebuildAccountTotals(q);
    EXPECT_EQ(number(db, u"SELECT z_zhichu FROM z_zhanghu WHERE id = 1"_s), 25);
    EXPECT_TRUE(allDifferences(db).isEmpty()) << allDifferences(db).join(u'\n').toStdString();
}

// The upgrade step gives a file of version 2 the kept sums of the rows it holds.
TEST(KeptSums, AnOldFileGetsThemOnce)
{
    testsupport::TempDatabase t;
    store::Connection &db = t.db();
    RandomBook book(db);
    for (int i = 0; i < 120; ++i)
        book.step();
    QString drop;
    // The '!' escape makes the underscore literal; a bare '_' in LIKE matches any single character
    // and would also pick up names like 'kx...'.
    for (const QVariantList &row :
         store::selectNative(db,
                             u"SELECT type, name FROM sqlite_master WHERE name LIKE 'k!_%' "
                             u"ESCAPE '!' AND type IN ('table', 'trigger')"_s))
        drop += u"DROP %1 IF EXISTS %2;\n"_s.arg(row.value(0).toString(), row.value(1).toString());
    db.execNative(drop);
    // This row is written while no trigger exists, so only a count made from the rows themselves
    // can include it in the sums.
    db.exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) values "
            u"(2,7.25,1,1,'2024-03-04')"_s);
    {
        store::Transaction transaction(db);
        // Both steps run inside one transaction, and commit is called explicitly before the check.
        store::addKeptSums(db);
        store::addReportSums(db);
        transaction.commit();
    }
    EXPECT_TRUE(allDifferences(db).isEmpty()) << allDifferences(db).join(u'\n').toStdString();
    // and they are kept from then on
    book.step();
    book.step();
    EXPECT_TRUE(allDifferences(db).isEmpty()) << allDifferences(db).join(u'\n').toStdString();
}

// Sums kept wrong (a file changed around the program) are found, and the repair makes
// them right again.
TEST(KeptSums, ADifferenceIsFoundAndRepaired)
{
    testsupport::TempDatabase t;
    store::Connection &db = t.db();
    RandomBook book(db);
    for (int i = 0; i < 60; ++i)
        book.step();
    // Breaks the sums in four ways: one unit added to a month, 10000 units added to a total, and
    // two rows that no entry accounts for. The check must report each kind by its text before the
    // rebuild.
    db.execNative(u"UPDATE k_month SET units = units + 1 WHERE rowid = (SELECT min(rowid) FROM "
                  u"k_month); UPDATE k_total SET units = units + 10000 WHERE rowid = (SELECT "
                  u"min(rowid) FROM k_total); INSERT INTO k_day_class VALUES "
                  u"('2024-02-03', 'S', 1234, 1, 1, 1); INSERT INTO k_month_member VALUES "
                  u"('2024-02', 1, 'Z', 1234, 1, 1, 1);"_s);
    const QString found = allDifferences(db).join(u'\n');
    EXPECT_TRUE(found.contains(u"kept journal day"_s)) << found.toStdString();
    EXPECT_TRUE(found.contains(u"kept member month"_s)) << found.toStdString();
    EXPECT_TRUE(found.contains(u"kept total"_s)) << found.toStdString();
    store::kept::rebuild(db);
    EXPECT_TRUE(allDifferences(db).isEmpty()) << allDifferences(db).join(u'\n').toStdString();
}

} // namespace
