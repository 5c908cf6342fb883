// The data set, the result helpers and the runner of the statement tests: every
// subsystem's test builds its cases from its own statement builders and runs them
// on a starter database holding this data set.
#pragma once

#include "store/connection.h"
#include "store/money.h"
#include "store/query.h"
#include "store/statement.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace pagestatements {

using namespace Qt::StringLiterals;
using store::Money;
using store::Query;

struct Outcome
{
    store::Connection &db;
    Query *rows = nullptr; // the result of a statement that returns rows
    int changed = 0;       // rows changed by any other statement
};

struct Case
{
    std::string name; // page or routine, handler, variant
    QString sql;
    store::Params params = {};
    std::function<void(Outcome &)> check = {};
    QStringList needs = {};           // cases run again first, unchecked
    bool refused = false;             // the store must refuse the statement
    const char *knownFault = nullptr; // a fault of the store: the case is skipped
};

// A case made from a subsystem's own statement builder: what the page sends.
inline Case sent(std::string name, const store::Statement &statement,
                 std::function<void(Outcome &)> check = {}, QStringList needs = {})
{
    return {std::move(name), statement.text, statement.params, std::move(check), std::move(needs)};
}

// ---- the data set --------------------------------------------------------------

// Entries seeded with fixed ids; the ten thousand one-cent entries come after them,
// so the page writes below get ids from kFirstNewEntry on.
constexpr int kCentEntries = 10000;
constexpr int kFirstCentEntry = 1001;
constexpr int kFirstNewEntry = kFirstCentEntry + kCentEntries;

inline void seed(store::Connection &db)
{
    auto exec = [&db](const QString &sql, const store::Params &params) { db.exec(sql, params); };
    const QVariant null;

    // Categories beside the starter tree (which ends at id 58): one without a quick
    // code, one whose name holds a quote, a top row never stamped with its class,
    // and an expenditure top without a budget row, with one child.
    const QString category = u"insert into s_fenlei (id,f_id,f_class,f_name,f_pinyin) "
                             u"values (:id,:f_id,:f_class,:f_name,:f_pinyin)"_s;
    exec(category,
         {{u"id"_s, 59},
          {u"f_id"_s, 1},
          {u"f_class"_s, u"Z"_s},
          {u"f_name"_s, u"零钱"_s},
          {u"f_pinyin"_s, null}});
    exec(category,
         {{u"id"_s, 60},
          {u"f_id"_s, 30},
          {u"f_class"_s, u"Z"_s},
          {u"f_name"_s, u"Tom's 礼物"_s},
          {u"f_pinyin"_s, u"tslw"_s}});
    exec(category,
         {{u"id"_s, 61},
          {u"f_id"_s, 0},
          {u"f_class"_s, null},
          {u"f_name"_s, u"未分类"_s},
          {u"f_pinyin"_s, null}});
    exec(category,
         {{u"id"_s, 62},
          {u"f_id"_s, 0},
          {u"f_class"_s, u"Z"_s},
          {u"f_name"_s, u"宠物"_s},
          {u"f_pinyin"_s, u""_s}});
    exec(category,
         {{u"id"_s, 63},
          {u"f_id"_s, 62},
          {u"f_class"_s, u"Z"_s},
          {u"f_name"_s, u"猫粮"_s},
          {u"f_pinyin"_s, u"ml"_s}});

    exec(u"insert into s_user (id,sys_name,sys_pwd) values (:id,:name,'')"_s,
         {{u"id"_s, 2}, {u"name"_s, u"小明"_s}});
    exec(u"insert into s_user (id,sys_name,sys_pwd) values (:id,:name,'')"_s,
         {{u"id"_s, 3}, {u"name"_s, u"O'Neil"_s}});

    // Opening balances; the fourth account has none yet.
    exec(u"update z_zhanghu set z_qcje=:v where id=:id"_s, {{u"v"_s, 100}, {u"id"_s, 1}});
    exec(u"update z_zhanghu set z_qcje=:v where id=:id"_s, {{u"v"_s, 1000}, {u"id"_s, 2}});
    exec(u"update z_zhanghu set z_qcje=:v where id=:id"_s, {{u"v"_s, 50.5}, {u"id"_s, 3}});
    exec(u"insert into z_zhanghu (id,z_name) values (4,'旧存折')"_s, {});

    struct Entry
    {
        int id, category;
        double amount;
        int member;
        const char16_t *note; // nullptr: NULL
        int account;
        const char16_t *day, *cls;
    };
    const Entry entries[] = {
        {1, 2, 25.5, 1, u"午饭", 1, u"2012-03-01", u"Z"},
        {2, 3, 10.1, 2, nullptr, 1, u"2012-03-05", u"Z"},
        {3, 2, 0.2, 1, u"", 3, u"2012-03-05", u"Z"},
        {4, 13, 100.7, 2, u"地铁", 2, u"2012-03-31", u"Z"},
        {5, 8, 200, 1, u"电费", 2, u"2012-02-29", u"Z"},
        {6, 9, 1500, 1, u"四月房租", 2, u"2012-04-01", u"Z"},
        {7, 18, 50, 1, u"话费", 1, u"2011-12-15", u"Z"},
        {8, 60, 1, 1, u"gift", 1, u"2012-02-14", u"Z"},
        {20, 49, 5000, 1, u"三月工资", 2, u"2012-03-05", u"S"},
        {21, 50, 800.3, 2, nullptr, 2, u"2012-02-10", u"S"},
        {22, 54, 0.7, 1, u"", 3, u"2012-03-31", u"S"},
        {23, 56, 200, 2, u"红包", 1, u"2011-12-31", u"S"},
        {24, 51, 88.8, 3, u"周末", 1, u"2012-03-20", u"S"},
        // Entries no view may show: unknown category, member and account, and a
        // top category. All on a day of their own.
        {30, 99, 9999, 1, u"孤儿", 1, u"2012-05-06", u"Z"},
        {31, 2, 9999, 99, u"孤儿", 1, u"2012-05-06", u"Z"},
        {32, 2, 9999, 1, u"孤儿", 99, u"2012-05-06", u"Z"},
        {33, 1, 9999, 1, u"孤儿", 1, u"2012-05-06", u"Z"},
    };
    const QString entry = u"insert into s_shouru (id,f_fenleiid,s_jine,s_userid,s_other,"
                          u"s_zhanghuid,s_date,f_class) values (:id,:c,:a,:u,:n,:z,:d,:k)"_s;
    store::Transaction transaction(db);
    for (const Entry &e : entries)
        exec(entry,
             {{u"id"_s, e.id},
              {u"c"_s, e.category},
              {u"a"_s, e.amount},
              {u"u"_s, e.member},
              {u"n"_s, e.note ? QVariant(QString::fromUtf16(e.note)) : null},
              {u"z"_s, e.account},
              {u"d"_s, QString::fromUtf16(e.day)},
              {u"k"_s, QString::fromUtf16(e.cls)}});
    // Pocket money: ten thousand one-cent expenses over ten days of June 2010.
    for (int i = 0; i < kCentEntries; ++i)
        exec(entry,
             {{u"id"_s, kFirstCentEntry + i},
              {u"c"_s, 59},
              {u"a"_s, 0.01},
              {u"u"_s, 1},
              {u"n"_s, u"x"_s},
              {u"z"_s, 3},
              {u"d"_s, QDate(2010, 6, 1 + i % 10).toString(Qt::ISODate)},
              {u"k"_s, u"Z"_s}});
    transaction.commit();

    // Loans: borrowed into the bank card, two lent from cash (one settled, one whose
    // outstanding amount the register has not stored yet), one on a lost account.
    const QString loan = u"insert into s_jie (id,j_class,j_date,z_id,j_chuMoney,j_ruMoney,"
                         u"j_yuMoney,j_shoudate,j_jiege,j_jiekuanren,j_other) "
                         u"values (:id,:k,:d,:z,:chu,:ru,:yu,'2012-12-31','张三','管理员','')"_s;
    exec(loan,
         {{u"id"_s, 1},
          {u"k"_s, u"S"_s},
          {u"d"_s, u"2012-03-02"_s},
          {u"z"_s, 2},
          {u"chu"_s, 3000},
          {u"ru"_s, 1000},
          {u"yu"_s, 2000}});
    exec(loan,
         {{u"id"_s, 2},
          {u"k"_s, u"Z"_s},
          {u"d"_s, u"2012-03-10"_s},
          {u"z"_s, 1},
          {u"chu"_s, 500},
          {u"ru"_s, 500},
          {u"yu"_s, 0}});
    exec(loan,
         {{u"id"_s, 3},
          {u"k"_s, u"Z"_s},
          {u"d"_s, u"2012-03-31"_s},
          {u"z"_s, 1},
          {u"chu"_s, 800.5},
          {u"ru"_s, 0},
          {u"yu"_s, null}});
    exec(loan,
         {{u"id"_s, 4},
          {u"k"_s, u"S"_s},
          {u"d"_s, u"2012-01-01"_s},
          {u"z"_s, 99},
          {u"chu"_s, 10},
          {u"ru"_s, 0},
          {u"yu"_s, 10}});

    const QString transfer = u"insert into s_zhanghistory (id,zh1,zh2,zdate,zXmoney,other) "
                             u"values (:id,:from,:to,:d,:m,:o)"_s;
    exec(transfer,
         {{u"id"_s, 1},
          {u"from"_s, 2},
          {u"to"_s, 1},
          {u"d"_s, u"2012-03-03"_s},
          {u"m"_s, 300},
          {u"o"_s, u"取现"_s}});
    exec(transfer,
         {{u"id"_s, 2},
          {u"from"_s, 1},
          {u"to"_s, 3},
          {u"d"_s, u"2012-03-31"_s},
          {u"m"_s, 50.25},
          {u"o"_s, null}});

    const QString budget = u"update s_yushuan set y_money=:m, y_x=:x where f_id=:f"_s;
    exec(budget, {{u"m"_s, 500}, {u"x"_s, u"伙食"_s}, {u"f"_s, 1}});
    exec(budget, {{u"m"_s, 1000.5}, {u"x"_s, u""_s}, {u"f"_s, 6}});
    exec(budget, {{u"m"_s, 80}, {u"x"_s, u""_s}, {u"f"_s, 12}});

    const QString note = u"insert into notebook (n_date,n_info) values (:d,:t)"_s;
    exec(note, {{u"d"_s, u"2012-03-05"_s}, {u"t"_s, u"晴"_s}});
    exec(note, {{u"d"_s, u"2012-03-20"_s}, {u"t"_s, u"雨"_s}});
    exec(note, {{u"d"_s, u"2012-04-01"_s}, {u"t"_s, u"愚人节"_s}});
}

// ---- reading results -----------------------------------------------------------

inline QVariant cell(const Query &q, int row, const QString &field)
{
    const int column = q.fieldIndex(field);
    EXPECT_GE(column, 0) << "no field " << field.toStdString();
    EXPECT_LT(row, q.recordCount());
    if (column < 0 || row >= q.recordCount())
        return {};
    return q.value(row, column);
}

inline QString text(const Query &q, int row, const QString &field)
{
    return cell(q, row, field).toString();
}

// The first row whose field shows the text; -1 when there is none.
inline int rowOf(const Query &q, const QString &field, const QString &value)
{
    for (int row = 0; row < q.recordCount(); ++row)
        if (q.value(row, q.fieldIndex(field)).toString() == value)
            return row;
    return -1;
}

// A stored amount, read to 1/10 000.
inline void expectMoney(const QVariant &value, const char *expected)
{
    const auto m = Money::fromVariant(value);
    ASSERT_TRUE(m.has_value()) << "not an amount: " << value.toString().toStdString();
    EXPECT_EQ(m->toPlainString(), QString::fromLatin1(expected));
}

// A sum the store computed: exact, so that a difference shown as a plain number
// (budget minus spending) never reads 1.2e-12.
inline void expectSum(const QVariant &value, const char *expected)
{
    expectMoney(value, expected);
    EXPECT_EQ(value.toDouble(), Money::parse(QString::fromLatin1(expected))->toDouble())
        << "the sum drifted: " << value.toString().toStdString();
}

inline QVariant scalar(store::Connection &db, const QString &sql)
{
    Query q(db);
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(0, 0);
}

inline int count(store::Connection &db, const QString &sql)
{
    return scalar(db, u"select count(*) from "_s + sql).toInt();
}

inline QVariant account(store::Connection &db, int id, const QString &column)
{
    return scalar(db, u"select "_s + column + u" from z_zhanghu where id="_s + QString::number(id));
}

// Derived totals of one account: income, expenditure, borrowed, lent, in, out, balance.
inline void expectTotals(store::Connection &db, int id, const std::vector<const char *> &expected)
{
    const QStringList columns = {u"z_shouru"_s,  u"z_zhichu"_s,   u"z_jieru"_s, u"z_jiechu"_s,
                                 u"z_zhuanru"_s, u"z_zhuanchu"_s, u"z_yue"_s};
    for (int i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].toStdString() + " of account " + std::to_string(id));
        if (expected[i] && i < 6) // the six sums come straight from sum()
            expectSum(account(db, id, columns[i]), expected[i]);
        else if (expected[i])
            expectMoney(account(db, id, columns[i]), expected[i]);
        else
            EXPECT_TRUE(account(db, id, columns[i]).isNull());
    }
}

inline void expectRows(Outcome &r, int n)
{
    ASSERT_NE(r.rows, nullptr);
    EXPECT_EQ(r.rows->recordCount(), n);
}

inline auto rows(int n)
{
    return [n](Outcome &r) { expectRows(r, n); };
}

// ---- running a table of cases ------------------------------------------------------

inline bool returnsRows(const QString &sql)
{
    return sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive);
}

// Runs one statement as a page does; the rows stay in `query`.
inline int send(Query &query, const Case &k)
{
    query.prepare({k.sql, k.params});
    if (returnsRows(k.sql)) {
        query.open();
        return 0;
    }
    return query.execSql();
}

inline std::string describe(store::Connection &db, const Case &k, const QString &message)
{
    QString translated;
    try {
        translated = db.translate(k.sql);
    } catch (const store::StoreError &e) {
        translated = u"(not translated: "_s + e.message() + u")"_s;
    }
    const QString text = u"\nstatement:  "_s + k.sql + u"\ntranslated: "_s + translated
        + u"\nmessage:    "_s + message;
    return text.toStdString();
}

inline const Case *findCase(const std::vector<Case> &table, const QString &name)
{
    for (const Case &k : table)
        if (QString::fromStdString(k.name) == name)
            return &k;
    return nullptr;
}

// Runs the case of the table (the cases it needs first) and checks its outcome.
inline void runCase(store::Connection &db, const std::vector<Case> &table, const Case &k)
{
    if (k.knownFault)
        GTEST_SKIP() << k.knownFault;
    for (const QString &name : k.needs) {
        const Case *before = findCase(table, name);
        ASSERT_NE(before, nullptr) << name.toStdString();
        Query q(db);
        try {
            send(q, *before);
        } catch (const store::StoreError &e) {
            FAIL() << "needed " << before->name << describe(db, *before, e.message());
        }
    }

    Query query(db);
    Outcome run {db, &query};
    try {
        run.changed = send(query, k);
    } catch (const store::StoreError &e) {
        if (k.refused)
            return;
        FAIL() << describe(db, k, e.message());
    }
    if (k.refused)
        FAIL() << "accepted" << describe(db, k, {});
    if (!returnsRows(k.sql))
        run.rows = nullptr;
    if (k.check)
        k.check(run);
}

// A starter book holding the data set, on either engine. The cases of one table share
// it and run in table order, so writes come after the reads that rely on the data set.
inline testsupport::TempDatabase *makeDataSet(store::Connection::Engine engine)
{
    auto database = std::make_unique<testsupport::TempDatabase>(engine);
    EXPECT_EQ(count(database->db(), u"s_fenlei"_s), 58) << "the starter tree changed";
    seed(database->db());
    return database.release();
}

// ---- the suite ---------------------------------------------------------------------

// One case of a table on one engine.
struct EngineCase
{
    store::Connection::Engine engine;
    std::size_t index;
};

inline void PrintTo(const EngineCase &c, std::ostream *os)
{
    *os << testsupport::engineName(c.engine) << ' ' << c.index;
}

// One test per case of a table and engine: every case on the file, then every case
// on a server book; each engine's cases share one data set made before its first case.
// `prepare` may bring the data set into the state the statements expect.
template<const std::vector<Case> &(*Cases)(), void (*Prepare)(store::Connection &) = nullptr>
class StatementSuite : public ::testing::TestWithParam<EngineCase>
{
public:
    using Engine = store::Connection::Engine;

    static void TearDownTestSuite()
    {
        for (auto &db : s_db) {
            delete db;
            db = nullptr;
        }
        for (auto &error : s_setUpError)
            error.clear();
    }
    // File cases keep the case's name; server cases are named server_<name>.
    static std::string caseName(const ::testing::TestParamInfo<EngineCase> &param)
    {
        const std::string &name = Cases().at(param.param.index).name;
        return param.param.engine == Engine::Server ? "server_" + name : name;
    }
    static auto range()
    {
        std::vector<EngineCase> all;
        for (const Engine engine : {Engine::File, Engine::Server})
            for (std::size_t i = 0; i < Cases().size(); ++i)
                all.push_back({engine, i});
        return ::testing::ValuesIn(all);
    }

protected:
    void runThisCase()
    {
        const EngineCase param = GetParam();
        testsupport::TempDatabase *db = dataSet(param.engine);
        ASSERT_NE(db, nullptr) << s_setUpError[int(param.engine)];
        runCase(db->db(), Cases(), Cases().at(param.index));
    }

private:
    // Made on the engine's first case; a failure to make it fails every case of the
    // engine with the reason, once tried.
    static testsupport::TempDatabase *dataSet(Engine engine)
    {
        const int e = int(engine);
        if (!s_db[e] && s_setUpError[e].empty()) {
            try {
                s_db[e] = makeDataSet(engine);
                if constexpr (Prepare != nullptr)
                    Prepare(s_db[e]->db());
            } catch (const store::StoreError &error) {
                s_setUpError[e] = "making the data set: " + error.message().toStdString() + " "
                    + error.details().toStdString();
            } catch (const std::exception &error) {
                s_setUpError[e] = std::string("making the data set: ") + error.what();
            }
            if (!s_setUpError[e].empty()) {
                delete s_db[e];
                s_db[e] = nullptr;
            }
        }
        return s_db[e];
    }
    static inline testsupport::TempDatabase *s_db[2] = {nullptr, nullptr};
    static inline std::string s_setUpError[2];
};

} // namespace pagestatements
