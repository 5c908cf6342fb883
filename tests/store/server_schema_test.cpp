// A server book holds what a file book holds: the same tables and columns, the same
// refusals in the program's words, and sums kept exact by its own triggers under any
// sequence of writes. The cases that fit both engines run on both.
#include "accounts/accounts_statements.h"
#include "server_cluster.h"
#include "store/connection.h"
#include "store/kept_sums.h"
#include "store/money.h"
#include "store/native_statement.h"
#include "store/schema.h"
#include "store/server_schema.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "widgets/engine_refusal.h"

#include <QDate>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

using namespace Qt::StringLiterals;
using testsupport::ServerCluster;

enum class Engine { File, Server };

// Gives each parameterised test name the suffix File or Server.
std::string engineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::File ? "File" : "Server";
}

// Steps the prepared statement to its end, copying every column of each row. It returns an empty
// vector when there are no rows.
QVector<QVariantList> rows(store::Connection &db, const QString &statement,
                           const store::Params &params = {})
{
    store::PreparedStatement query(db, statement, params);
    QVector<QVariantList> result;
    while (query.step()) {
        QVariantList row;
        for (int c = 0; c < query.columnCount(); ++c)
            row << query.value(c);
        result << row;
    }
    return result;
}

// An empty book at the current version, on either engine, with two members, three
// accounts and a small category tree of both classes.
class Book
{
public:
    explicit Book(Engine engine) : m_engine(engine)
    {
        if (engine == Engine::File) {
            // m_dir is declared before m_db, so the connection is destroyed first and the book
            // file is closed before the temporary directory is removed.
            m_dir.emplace();
            m_db = store::Connection::create(m_dir->filePath(u"book.dll"_s), u"test"_s);
        } else {
            m_db = store::Connection::openServer(ServerCluster::instance().newDatabase());
        }
        // After the schema come two members and three accounts. Each account has an opening amount
        // of 100 and every total at 0.
        store::createSchema(*m_db);
        for (const QString &name : {u"甲"_s, u"乙"_s})
            m_db->exec(u"insert into s_user (sys_name,sys_pwd) values (:n,'')"_s, {{u"n"_s, name}});
        for (const QString &name : {u"现金"_s, u"银行卡"_s, u"支付宝"_s})
            m_db->exec(u"insert into z_zhanghu (z_name,z_qcje,z_shouru,z_zhichu,z_jieru,z_jiechu,"
                       u"z_zhuanru,z_zhuanchu,z_yue) values (:n,100,0,0,0,0,0,0,0)"_s,
                       {{u"n"_s, name}});
        // The two trees give five categories: each top with f_id 0, plus its children. The refusal
        // test relies on that count of 5.
        addTree(u"Z"_s, u"餐饮"_s, {u"早餐"_s, u"午餐"_s});
        addTree(u"S"_s, u"工资"_s, {u"奖金"_s});
    }

    store::Connection &db() { return *m_db; }
    Engine engine() const { return m_engine; }

private:
    void addTree(const QString &cls, const QString &top, const QStringList &children)
    {
        const QString insert = u"insert into s_fenlei (f_id,f_class,f_name) values (:p,:c,:n)"_s;
        m_db->exec(insert, {{u"p"_s, 0}, {u"c"_s, cls}, {u"n"_s, top}});
        // The top's new id becomes the f_id of each child inserted under it.
        const qint64 parent = m_db->lastInsertId();
        for (const QString &child : children)
            m_db->exec(insert, {{u"p"_s, parent}, {u"c"_s, cls}, {u"n"_s, child}});
    }

    Engine m_engine;
    // Empty for a server book, which needs no directory.
    std::optional<QTemporaryDir> m_dir;
    std::unique_ptr<store::Connection> m_db;
};

QVector<QVariantList> accountTotals(store::Connection &db)
{
    return rows(db,
                u"select id,z_shouru,z_zhichu,z_jieru,z_jiechu,z_zhuanru,z_zhuanchu,z_yue "
                u"from z_zhanghu order by id"_s);
}

// The account totals derived from the kept sums against the full rebuild's, both made
// in a transaction that is rolled back.
QStringList totalsDifferences(Book &book)
{
    store::Connection &db = book.db();
    store::Transaction transaction(db);
    // Derives the account totals from the kept sums. The rebuild below then writes them again from
    // every row, on the same transaction.
    store::kept::refreshAccounts(db);
    const QVector<QVariantList> kept = accountTotals(db);
    for (const store::Statement &statement : accounts::sql::accountTotals())
        db.exec(statement);
    const QVector<QVariantList> rebuilt = accountTotals(db);
    QStringList lines;
    // Walks the kept rows. rebuilt.value(i) gives an empty list past its end, so a kept row with
    // no rebuilt counterpart shows up as a difference.
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i] != rebuilt.value(i))
            lines << u"account %1: kept %2, rebuilt %3"_s.arg(
                kept[i].value(0).toString(), QVariant(kept[i]).toStringList().join(u'|'),
                QVariant(rebuilt.value(i)).toStringList().join(u'|'));
    }
    return lines;
}

class BothEngines : public testing::TestWithParam<Engine>
{
};

// Runs every TEST_P once on a file book and once on a server book.
INSTANTIATE_TEST_SUITE_P(Schema, BothEngines, testing::Values(Engine::File, Engine::Server),
                         engineName);

// -- refusals ------------------------------------------------------------------------------

struct Refusal
{
    const char *what;
    QString statement;
    store::Params params;
    QString words; // what the program says
};

// Each statement must throw, and refusalText of the thrown message must equal `words` exactly.
QVector<Refusal> refusals()
{
    // Inserts a top of class Z. A name of 51 characters is one past the length the refusal names,
    // and 早餐 already exists as a child from Book.
    const QString category = u"insert into s_fenlei (f_id,f_class,f_name) values (0,'Z',:n)"_s;
    // A valid entry except for its date. 2023 is not a leap year, and 24:00:00 is past the last
    // second of the day.
    const QString entry = u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) "
                          u"values (2,:a,1,1,:d)"_s;
    return {
        {"a name longer than its column",
         category,
         {{u"n"_s, QString(51, u'长')}},
         u"对不起，类别名称不能超过50个字。"_s},
        {"an empty name", category, {{u"n"_s, QString(u""_s)}}, u"对不起，类别名称不能为空。"_s},
        {"no name", category, {{u"n"_s, QVariant()}}, u"对不起，类别名称不能为空。"_s},
        {"a name already taken",
         category,
         {{u"n"_s, u"早餐"_s}},
         u"对不起，这个类别名称已经存在，请换一个。"_s},
        {"a day the calendar lacks",
         entry,
         {{u"a"_s, 5}, {u"d"_s, u"2023-02-29"_s}},
         u"对不起，日期不是有效的日期。"_s},
        {"a date in another form",
         entry,
         {{u"a"_s, 5}, {u"d"_s, u"2023/3/1"_s}},
         u"对不起，日期不是有效的日期。"_s},
        {"a time past the day's end",
         entry,
         {{u"a"_s, 5}, {u"d"_s, u"2023-03-01 24:00:00"_s}},
         u"对不起，日期不是有效的日期。"_s},
        {"a remark longer than its column",
         u"update s_shouru set s_other=:o"_s,
         {{u"o"_s, QString(251, u'x')}},
         u"对不起，备注不能超过250个字。"_s},
        {"a transfer without its date",
         u"insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values (1,2,:d,5)"_s,
         {{u"d"_s, QVariant()}},
         u"对不起，转账时间不能为空。"_s},
    };
}

TEST_P(BothEngines, RefusalsAreWordedAsOnTheFile)
{
    Book book(GetParam());
    // This entry gives the remark update a row to act on, so its length rule is reached. The
    // checks at the end show its s_other is still null.
    book.db().exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) values "
                   u"(2,5,1,1,'2023-03-01')"_s);
    for (const Refusal &r : refusals()) {
        SCOPED_TRACE(r.what);
        try {
            book.db().exec(r.statement, r.params);
            ADD_FAILURE() << "the statement was not refused";
        } catch (const store::StoreError &e) {
            EXPECT_EQ(widgets::refusalText(e.message()), r.words) << e.message().toStdString();
        }
    }
    // Nothing of the refused statements was written.
    EXPECT_EQ(rows(book.db(), u"select count(*), max(s_other) from s_shouru"_s),
              (QVector<QVariantList> {{1, QVariant()}}));
    // Five categories are exactly Book's tree, so none of the refused category inserts left a row.
    EXPECT_EQ(rows(book.db(), u"select count(*) from s_fenlei"_s).value(0).value(0), 5);
}

// Text where an amount belongs is refused on both engines and nothing is written; the
// server's refusal comes from reading the value, before any rule that names the column.
TEST_P(BothEngines, TextInAMoneyColumnIsRefused)
{
    Book book(GetParam());
    // The text is bound as the amount. The count of zero shows the refused insert left no row.
    EXPECT_THROW(book.db().exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                                u"s_date) values (2,:a,1,1,'2023-03-01')"_s,
                                {{u"a"_s, u"十元"_s}}),
                 store::StoreError);
    EXPECT_EQ(rows(book.db(), u"select count(*) from s_shouru"_s).value(0).value(0), 0);
}

// Amounts whose kept sums no longer fit the server's whole numbers: the write is refused
// with the words the pages give a sum beyond the range, and nothing of it is written.
TEST(ServerRefusal, AmountsPastTheSumsRangeAreRefusedInTheProgramsWords)
{
    Book book(Engine::Server);
    const QString entry = u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) "
                          u"values (2,:a,1,1,'2023-03-01')"_s;
    const QVariant huge = u"922337203685477"_s;
    // The first huge amount is taken. The second makes the kept sum leave its range, so the second
    // insert must throw the MoneyOverflow text and leave the count at 1.
    book.db().exec(entry, {{u"a"_s, huge}});
    try {
        book.db().exec(entry, {{u"a"_s, huge}});
        ADD_FAILURE() << "the second amount was taken";
    } catch (const store::StoreError &e) {
        EXPECT_EQ(e.message(), store::MoneyOverflow::text());
    }
    EXPECT_EQ(rows(book.db(), u"select count(*) from s_shouru"_s).value(0).value(0), 1);
}

// The words a server refusal gets from its fields, for the rules the schema names.
TEST(ServerRefusal, TakesTheFileEnginesWords)
{
    struct Case
    {
        const char *state, *table, *column, *constraint, *detail, *words;
    };
    // SQLSTATE codes: 23514 is a check violation, 23502 a not-null violation, 23505 a unique
    // violation. For a unique key, the column list comes from the key named in the detail, in
    // either language.
    const Case cases[] = {
        {"23514", "s_fenlei", "", "f_name is empty", "",
         "CHECK constraint failed: f_name is empty"},
        {"23502", "s_zhanghistory", "zdate", "", "",
         "NOT NULL constraint failed: s_zhanghistory.zdate"},
        {"23505", "s_fenlei", "", "f_name is taken", "键值\"(f_name)=(早餐)\" 已经存在",
         "UNIQUE constraint failed: s_fenlei.f_name"},
        {"23505", "s_importrule", "", "s_importrule_pkey",
         "Key (r_kind, r_class, r_key)=(a, b, c) already exists.",
         "UNIQUE constraint failed: s_importrule.r_kind, s_importrule.r_class, s_importrule.r_key"},
        {"23505", "s_importrule", "", "s_importrule_pkey", "键值\"(r_kind)=(a)\" 已经存在", ""},
        {"22P02", "", "", "", "", ""},
        {"42P01", "s_fenlei", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(store::refusalInFileWords(QString::fromUtf8(c.state), QString::fromUtf8(c.table),
                                            QString::fromUtf8(c.column),
                                            QString::fromUtf8(c.constraint),
                                            QString::fromUtf8(c.detail)),
                  QString::fromUtf8(c.words));
    }
}

// -- kept sums -----------------------------------------------------------------------------

// Writes of every kind the pages make, drawn at random with a fixed seed, through the
// program's statements.
class RandomWrites
{
public:
    // The fixed seed makes the draws repeat from run to run, so a failing round can be replayed.
    explicit RandomWrites(store::Connection &db) : m_db(db), m_rng(20261213) { }

    void step()
    {
        // Out of 100 slots: 30 add entries, 15 edit, 7 delete entries, 8 add loans, 6 change, 3
        // delete loans, 6 add transfers, 3 edit, 2 delete transfers, 5 change categories, 3
        // members, 3 accounts, 5 batches, 2 many-row statements, and 2 rolled back.
        const int what = pick(0, 99);
        if (what < 30)
            addEntry();
        else if (what < 45)
            editEntry();
        else if (what < 52)
            deleteRow(u"s_shouru"_s);
        else if (what < 60)
            addLoan();
        else if (what < 66)
            changeLoan();
        else if (what < 69)
            deleteRow(u"s_jie"_s);
        else if (what < 75)
            addTransfer();
        else if (what < 78)
            editTransfer();
        else if (what < 80)
            deleteRow(u"s_zhanghistory"_s);
        else if (what < 85)
            changeCategory();
        else if (what < 88)
            changeMember();
        else if (what < 91)
            changeAccount();
        else if (what < 96)
            batch();
        else if (what < 98)
            manyAtOnce();
        else
            rolledBack();
    }

private:
    // Both bounds are inclusive: pick(0, 9) yields one of ten values.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // Null 1 time in 10; -50.00 to -0.01; 0.0001 to 9.9999 with four decimals; whole numbers 0 to
    // 3000 (2 times in 10); otherwise 0.01 to 5000.00.
    QVariant amount()
    {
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
        // Null 1 time in 41. Otherwise one of 801 days from 2023-01-01, and 1 time in 11 with
        // 12:30:00 appended.
        if (pick(0, 40) == 0)
            return QVariant();
        const QString text = QDate(2023, 1, 1).addDays(pick(0, 800)).toString(Qt::ISODate);
        return pick(0, 10) == 0 ? QVariant(text + u" 12:30:00"_s) : QVariant(text);
    }

    // A row of the table, now and then one that does not exist or none.
    QVariant idOf(const QString &table, bool mayBeNull = true)
    {
        // Out of 31 draws, one gives 9999 and one gives null when allowed. Otherwise the draw is
        // an existing id, or 9998 when the table is empty.
        const int r = pick(0, 30);
        if (r == 0)
            return 9999;
        if (r == 1 && mayBeNull)
            return QVariant();
        const QVariant id = anyRow(table);
        return id.isValid() ? id : QVariant(9998);
    }

    QVariant anyRow(const QString &table)
    {
        // Reads every id on each call, so rows deleted by earlier steps are never picked. It
        // returns an invalid QVariant for an empty table, and callers test isValid.
        const QVector<QVariantList> ids = rows(m_db, u"select id from %1 order by id"_s.arg(table));
        if (ids.isEmpty())
            return {};
        return ids[pick(0, int(ids.size()) - 1)].value(0);
    }

    void addEntry()
    {
        // f_class is always Z, whatever class the chosen category has.
        m_db.exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,f_class) "
                  u"values (:c,:a,:u,:z,:d,'Z')"_s,
                  {{u"c"_s, idOf(u"s_fenlei"_s)},
                   {u"a"_s, amount()},
                   {u"u"_s, idOf(u"s_user"_s)},
                   {u"z"_s, idOf(u"z_zhanghu"_s)},
                   {u"d"_s, day()}});
    }

    void editEntry()
    {
        const QVariant id = anyRow(u"s_shouru"_s);
        if (!id.isValid())
            return;
        // All six values are drawn before one is chosen. The braced list evaluates left to right,
        // so the random sequence advances alike whichever column is edited.
        const QVariant values[] = {idOf(u"s_fenlei"_s),  amount(), idOf(u"s_user"_s),
                                   idOf(u"z_zhanghu"_s), day(),    QVariant(u"备注"_s)};
        static const char *const columns[]
            = {"f_fenleiid", "s_jine", "s_userid", "s_zhanghuid", "s_date", "s_other"};
        const int c = pick(0, 5);
        m_db.exec(u"update s_shouru set %1=:v where id=:id"_s.arg(QString::fromLatin1(columns[c])),
                  {{u"v"_s, values[c]}, {u"id"_s, id}});
    }

    void deleteRow(const QString &table)
    {
        if (const QVariant id = anyRow(table); id.isValid())
            m_db.exec(u"delete from %1 where id=:id"_s.arg(table), {{u"id"_s, id}});
    }

    void addLoan()
    {
        // The :m parameter fills both j_chuMoney and j_yuMoney, so a new loan starts with nothing
        // repaid. Its class is lower-case s 1 time in 7, otherwise S or Z evenly.
        m_db.exec(u"insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney,"
                  u"j_jiekuanren) values (:c,:d,:z,:m,0,:m,'张三')"_s,
                  {{u"c"_s, pick(0, 6) == 0 ? u"s"_s : (pick(0, 1) ? u"S"_s : u"Z"_s)},
                   {u"d"_s, day()},
                   {u"z"_s, idOf(u"z_zhanghu"_s)},
                   {u"m"_s, amount()}});
    }

    void changeLoan()
    {
        const QVariant id = anyRow(u"s_jie"_s);
        if (!id.isValid())
            return;
        // One time in 5 the loan's class and account change. Otherwise a repayment of 0.01 to
        // 99.99 moves from j_yuMoney to j_ruMoney.
        if (pick(0, 4) == 0)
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
        // Both accounts are drawn with mayBeNull false, so a transfer never names a null account.
        // The date is fixed.
        m_db.exec(u"insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values (:a,:b,:d,:m)"_s,
                  {{u"a"_s, idOf(u"z_zhanghu"_s, false)},
                   {u"b"_s, idOf(u"z_zhanghu"_s, false)},
                   {u"d"_s, u"2024-05-06"_s},
                   {u"m"_s, pick(1, 99999) / 100.0}});
    }

    void editTransfer()
    {
        if (const QVariant id = anyRow(u"s_zhanghistory"_s); id.isValid())
            m_db.exec(u"update s_zhanghistory set zh2=:b, zXmoney=:m where id=:id"_s,
                      {{u"b"_s, idOf(u"z_zhanghu"_s, false)},
                       {u"m"_s, pick(1, 99999) / 10000.0},
                       {u"id"_s, id}});
    }

    // A new category, one moved under another top, one that changes class or goes.
    void changeCategory()
    {
        const QVariant id = anyRow(u"s_fenlei"_s);
        switch (pick(0, 3)) {
        case 0:
            // The parent may be an existing category, 9999 or 9998. m_names keeps each new name
            // unique.
            m_db.exec(u"insert into s_fenlei (f_id,f_class,f_name) values (:p,'Z',:n)"_s,
                      {{u"p"_s, idOf(u"s_fenlei"_s, false)}, {u"n"_s, u"类%1"_s.arg(++m_names)}});
            break;
        case 1:
            m_db.exec(u"update s_fenlei set f_id=:p where id=:id"_s,
                      {{u"p"_s, idOf(u"s_fenlei"_s, false)}, {u"id"_s, id}});
            break;
        case 2:
            // The new class is either lower-case s or Z.
            m_db.exec(u"update s_fenlei set f_class=:c where id=:id"_s,
                      {{u"c"_s, pick(0, 1) ? u"s"_s : u"Z"_s}, {u"id"_s, id}});
            break;
        default:
            m_db.exec(u"delete from s_fenlei where id=:id"_s, {{u"id"_s, id}});
        }
    }

    void changeMember()
    {
        // Half the time a member with a fresh name is added, otherwise one is deleted.
        if (pick(0, 1))
            m_db.exec(u"insert into s_user (sys_name,sys_pwd) values (:n,'')"_s,
                      {{u"n"_s, u"人%1"_s.arg(++m_names)}});
        else
            deleteRow(u"s_user"_s);
    }

    void changeAccount()
    {
        switch (pick(0, 2)) {
        case 0:
            // The opening amount of a new account comes from amount(), so it may be null, negative
            // or fractional.
            m_db.exec(u"insert into z_zhanghu (z_name,z_qcje,z_shouru,z_zhichu,z_jieru,z_jiechu,"
                      u"z_zhuanru,z_zhuanchu,z_yue) values (:n,:q,0,0,0,0,0,0,0)"_s,
                      {{u"n"_s, u"账%1"_s.arg(++m_names)}, {u"q"_s, amount()}});
            break;
        case 1:
            m_db.exec(u"update z_zhanghu set z_qcje=:q where id=:id"_s,
                      {{u"q"_s, amount()}, {u"id"_s, anyRow(u"z_zhanghu"_s)}});
            break;
        default:
            deleteRow(u"z_zhanghu"_s);
        }
    }

    // Many entries in one transaction, as the bill import books them.
    void batch()
    {
        // Commits 5 to 30 entries together.
        store::Transaction transaction(m_db);
        for (int i = pick(5, 30); i > 0; --i)
            addEntry();
        transaction.commit();
    }

    // One statement that writes many entries: the entries of a category moved to
    // another, a remark on every entry of a day, or a member's entries deleted.
    void manyAtOnce()
    {
        switch (pick(0, 2)) {
        case 0:
            // Moves every entry of one category to a drawn one, which may be null or absent.
            m_db.exec(u"update s_shouru set f_fenleiid=:b where f_fenleiid=:a"_s,
                      {{u"a"_s, anyRow(u"s_fenlei"_s)}, {u"b"_s, idOf(u"s_fenlei"_s)}});
            break;
        case 1:
            m_db.exec(u"update s_shouru set s_other='改' where s_date>=:d"_s, {{u"d"_s, day()}});
            break;
        default:
            m_db.exec(u"delete from s_shouru where s_userid=:u"_s, {{u"u"_s, anyRow(u"s_user"_s)}});
        }
    }

    void rolledBack()
    {
        // Never committed, so the entry, transfer and loan are undone when the transaction is
        // destroyed. The kept sums must show none of them.
        store::Transaction transaction(m_db);
        addEntry();
        addTransfer();
        addLoan();
    }

    store::Connection &m_db;
    std::mt19937 m_rng;
    // Counter shared by new categories, members and accounts, so no name is drawn twice.
    int m_names = 0;
};

TEST_P(BothEngines, KeptSumsEqualAFreshCountAfterRandomWrites)
{
    Book book(GetParam());
    RandomWrites writes(book.db());
    // 25 rounds of 12 steps each. After every round the kept sums and the derived account totals
    // must match a fresh count, and ASSERT stops at the first round that fails.
    for (int round = 0; round < 25; ++round) {
        for (int i = 0; i < 12; ++i)
            writes.step();
        const QStringList differences
            = store::kept::differences(book.db()) + totalsDifferences(book);
        ASSERT_TRUE(differences.isEmpty()) << "round " << round << ":\n"
                                           << differences.join(u'\n').toStdString();
    }
    EXPECT_GT(rows(book.db(), u"select count(*) from s_shouru"_s).value(0).value(0).toInt(), 50);
}

// A difference is found, and the rebuild makes the kept sums right again.
TEST(ServerKeptSums, ADifferenceIsFoundAndTheFillRepairsIt)
{
    Book book(Engine::Server);
    RandomWrites writes(book.db());
    for (int i = 0; i < 60; ++i)
        writes.step();
    // Breaks the kept sums twice: one arbitrary k_month row, picked by PostgreSQL's row address
    // ctid, gains a unit, and the k_total rows of kind 5 are removed.
    book.db().execNative(u"UPDATE k_month SET units = units + 1 WHERE ctid IN (SELECT ctid FROM "
                         u"k_month LIMIT 1); DELETE FROM k_total WHERE kind = 5"_s);
    EXPECT_FALSE(store::kept::differences(book.db()).isEmpty());
    store::kept::rebuild(book.db());
    EXPECT_TRUE(store::kept::differences(book.db()).isEmpty())
        << store::kept::differences(book.db()).join(u'\n').toStdString();
}

// -- the schema itself ---------------------------------------------------------------------

// Every table and view of a file book is on the server with the same columns (names
// fold to lower case there), and the server records the version.
TEST(ServerSchema, HoldsTheFilesTablesAndColumnsAtTheCurrentVersion)
{
    Book file(Engine::File);
    QStringList fileColumns;
    // ESCAPE '!' makes the underscore literal, since _ is a LIKE wildcard. This drops only
    // SQLite's own sqlite_ tables.
    for (const QVariantList &table :
         store::selectNative(file.db(),
                             u"SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND "
                             u"name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"_s)) {
        // The file's own table names.
        const QString name = table.value(0).toString();
        for (const QVariantList &column :
             store::selectNative(file.db(), u"PRAGMA table_info(%1)"_s.arg(name)))
            fileColumns << (name + u'.' + column.value(1).toString()).toLower();
    }

    Book server(Engine::Server);
    QStringList serverColumns;
    // Excludes the server-only k_fresh_ tables and pelora_meta, which the file book has no
    // counterpart for.
    for (const QVariantList &row :
         rows(server.db(),
              u"select table_name || '.' || column_name from information_schema.columns where "
              u"table_schema = current_schema() and table_name not like 'k!_fresh!_%' escape '!' "
              u"and table_name <> 'pelora_meta'"_s))
        serverColumns << row.value(0).toString();
    // Joins, with spaces, the entries of `a` absent from `b`. An empty string in both directions
    // means the two column sets are equal.
    const auto lacking = [](const QStringList &a, const QStringList &b) {
        QStringList missing;
        for (const QString &column : a) {
            if (!b.contains(column))
                missing << column;
        }
        return missing.join(u' ').toStdString();
    };
    EXPECT_EQ(lacking(fileColumns, serverColumns), "") << "on the file only";
    EXPECT_EQ(lacking(serverColumns, fileColumns), "") << "on the server only";

    EXPECT_EQ(store::schemaVersion(server.db()), store::SchemaVersion);
    EXPECT_NO_THROW(store::checkSchemaVersion(server.db()));
    // On a book already at the current version, upgradeSchema returns false.
    EXPECT_FALSE(store::upgradeSchema(server.db()));
}

TEST(ServerSchema, AnEmptyDatabaseHoldsNoBookAndANewerBookIsRefused)
{
    auto db = store::Connection::openServer(ServerCluster::instance().newDatabase());
    // A database with no schema reports version 0, and upgradeSchema must throw NotADatabase
    // rather than treat it as a book.
    EXPECT_EQ(store::schemaVersion(*db), 0);
    try {
        store::upgradeSchema(*db);
        ADD_FAILURE() << "an empty database was taken for a book";
    } catch (const store::StoreError &e) {
        EXPECT_EQ(e.kind(), store::StoreError::Kind::NotADatabase);
    }

    store::createSchema(*db);
    // Records one version past the program's own, which checkSchemaVersion must refuse with
    // NewerSchema and a message naming that number.
    store::recordServerSchemaVersion(*db, store::SchemaVersion + 1);
    try {
        store::checkSchemaVersion(*db);
        ADD_FAILURE() << "a newer book was taken";
    } catch (const store::StoreError &e) {
        EXPECT_EQ(e.kind(), store::StoreError::Kind::NewerSchema);
        EXPECT_TRUE(e.message().contains(u"第 %1 版"_s.arg(store::SchemaVersion + 1)))
            << e.message().toStdString();
    }
}

// The date rule of the date columns: calendar days in ISO form, with a time of day
// where the column keeps one; anything else is refused, and no value is not checked.
TEST(ServerSchema, TheDateRuleTakesCalendarDaysOnly)
{
    auto db = store::Connection::openServer(ServerCluster::instance().newDatabase());
    store::createSchema(*db);
    struct Case
    {
        const char *value;
        bool withTime;
        // The cases show the rule: 2000-02-29 is taken and 1900-02-29 is not, so century years
        // follow the Gregorian leap rule. A time is refused when withTime is false, and the T
        // separator, a trailing space, full-width digits and the empty string are all refused.
        int taken; // 1 yes, 0 no, -1 no answer (not checked)
    };
    const Case cases[] = {
        {"2026-01-31", true, 1},
        {"2026-12-31 23:59:59", true, 1},
        {"2026-03-01 00:00:00", false, 0}, // a day only
        {"2024-02-29", true, 1},
        {"2000-02-29", true, 1},
        {"1900-02-29", true, 0},
        {"2026-02-29", true, 0},
        {"2026-02-30", true, 0},
        {"2026-04-31", true, 0},
        {"2026-00-10", true, 0},
        {"2026-13-01", true, 0},
        {"2026-01-00", true, 0},
        {"0000-01-01", true, 0},
        {"2026-01-01 24:00:00", true, 0},
        {"2026-01-01 12:60:00", true, 0},
        {"2026-01-01 12:00:60", true, 0},
        {"2026-1-01", true, 0},
        {"2026/01/01", true, 0},
        {"2026-01-01T00:00:00", true, 0},
        {"2026-01-01 ", true, 0},
        {"２０２６-01-01", true, 0},
        {"", true, 0},
        {nullptr, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "null");
        const QVariant value = c.value ? QVariant(QString::fromUtf8(c.value)) : QVariant();
        // jet_is_date takes the value and a flag for whether a time of day is allowed.
        const QVariant taken = rows(*db, u"select jet_is_date(:v, :t = 1)"_s,
                                    {{u"v"_s, value}, {u"t"_s, int(c.withTime)}})
                                   .value(0)
                                   .value(0);
        // A null answer, which only the null value gives here, maps to -1.
        EXPECT_EQ(taken.isNull() ? -1 : int(taken.toBool()), c.taken);
    }
    // A column's rule refuses what the rule refuses, and takes a day with its time.
    EXPECT_THROW(db->exec(u"insert into notebook (n_date) values ('2026-02-30')"_s),
                 store::StoreError);
    EXPECT_NO_THROW(db->exec(u"insert into notebook (n_date) values ('2026-02-28 08:30:00')"_s));
    // Unlike notebook's n_date, this insert puts a time into q_start and must throw.
    EXPECT_THROW(db->exec(u"insert into s_schedule (f_class,f_fenleiid,s_jine,q_unit,q_start) "
                          u"values ('Z',1,5,'M','2026-02-28 08:30:00')"_s),
                 store::StoreError);
}

// Rows saved with their own ids (the starter rows, a copy) leave the counter past them.
TEST(ServerSchema, ANewRowAfterOneWithItsOwnIdTakesTheNextId)
{
    Book book(Engine::Server);
    book.db().exec(u"insert into s_user (id,sys_name) values (40,'丙')"_s);
    book.db().exec(u"insert into s_user (sys_name) values ('丁')"_s);
    // The explicit id 40 moves the server's counter, so the next default id is 41 rather than an
    // id already taken.
    EXPECT_EQ(book.db().lastInsertId(), 41);
}

// Another connection hears which tables a write changed, once it commits; the kept
// and scratch tables it also changed are not named.
TEST(ServerSchema, AWriteIsNoticedByTheOtherConnections)
{
    const store::ServerAddress address = ServerCluster::instance().newDatabase();
    auto writer = store::Connection::openServer(address);
    store::createSchema(*writer);
    auto reader = store::Connection::openServer(address);
    reader->takeChangeNotices();
    {
        store::Transaction transaction(*writer);
        // Written inside an open transaction, so the reader must hear nothing until commit.
        writer->exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date) "
                     u"values (1,5,1,1,'2024-01-02')"_s);
        // x_shou is written in the same transaction but must not appear among the notices.
        writer->exec(u"insert into x_shou (xmoney,xid) values (1,1)"_s);
        EXPECT_TRUE(reader->takeChangeNotices().isEmpty()) << "nothing before the commit";
        transaction.commit();
    }
    QStringList notices;
    // Polls up to 50 times at 20 ms intervals, about one second, stopping at the first non-empty
    // batch.
    for (int i = 0; i < 50 && notices.isEmpty(); ++i) {
        QThread::msleep(20);
        notices = reader->takeChangeNotices();
    }
    EXPECT_EQ(notices, QStringList {u"s_shouru"_s});
}

} // namespace
