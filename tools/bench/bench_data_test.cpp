// The benchmark database must look like a household's ten years: later page
// benchmarks trust its shape, so a generator fault would mislead every figure.
#include "bench_data.h"
#include "raw_sql.h"

#include "store/connection.h"
#include "store/store_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The same password creates and reopens every file in this suite, so each connection opened here
// reads a file the generator wrote with it.
constexpr const char *Password = "bench-test";
// Two entries a day over the 3653 days, so that every day, the last included, has two.
constexpr qint64 Entries = 7306;
// A leap day, so that "ten years back" has to land on a real date.
const QDate LastDay(2024, 2, 29);

// Reads the first column of the first row as an integer. It serves the count queries, which return
// one row. Both at() calls check bounds, so an empty result throws instead of being read past.
qint64 scalar(store::Connection *db, const std::string &sql)
{
    return bench::rawSelect(db, sql).at(0).at(0).integer;
}

// One database is generated for the whole suite, because generation is the slow step. Most tests
// only read it. SameSeedSameData and RefusesToOverwriteAFile write their own files in the same
// temporary directory.
class BenchDataTest : public ::testing::Test
{
protected:
    // Seed 7 here must match the seed SameSeedSameData regenerates with, or its digest comparison
    // fails.
    static void SetUpTestSuite()
    {
        // The directory is kept on the heap so it outlives every test. Deleting it in
        // TearDownTestSuite removes it together with all the files the tests put in it.
        s_dir = new QTemporaryDir;
        s_data = bench::createBenchmarkDatabase(path(u"a.dll"), QString::fromLatin1(Password),
                                                Entries, LastDay, 7);
        // The file is opened only after generation has returned. release() moves ownership to the
        // raw pointer that TearDownTestSuite deletes.
        s_db = store::Connection::open(path(u"a.dll"), QString::fromLatin1(Password)).release();
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the directory that holds its file.
        delete s_db;
        delete s_dir;
    }
    static QString path(QStringView name) { return s_dir->filePath(name.toString()); }
    static store::Connection *db() { return s_db; }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline store::Connection *s_db = nullptr;
    static inline bench::BenchData s_data;
};

// Worked span: 2014-03-01 to 2024-02-29 inclusive is 3653 days, because 29 February of 2016, 2020
// and 2024 falls inside it. At two entries a day that gives the 7306 of Entries.
TEST_F(BenchDataTest, HoldsAHouseholdsTenYears)
{
    EXPECT_EQ(s_data.entries, Entries);
    EXPECT_EQ(s_data.lastDay, LastDay);
    EXPECT_EQ(s_data.firstDay, QDate(2014, 3, 1));

    struct Count
    {
        const char *what;
        const char *sql;
        qint64 expected;
    };
    // Each row holds a count query, its expected value and a label printed on failure. Loans and
    // transfers are checked against what the generator reports, since the test fixes no number for
    // them.
    const Count counts[] = {
        {"entries", "SELECT count(*) FROM s_shouru", Entries},
        // every entry reaches the pages: category, member and account all exist
        {"entries in s_z_all", "SELECT count(*) FROM s_z_all", Entries},
        {"members", "SELECT count(*) FROM s_user", 4},
        {"accounts", "SELECT count(*) FROM z_zhanghu", 5},
        {"loans", "SELECT count(*) FROM s_jie", s_data.loans},
        {"transfers", "SELECT count(*) FROM s_zhanghistory", s_data.transfers},
        {"entries outside the ten years",
         "SELECT count(*) FROM s_shouru WHERE s_date < '2014-03-01' OR s_date > '2024-02-29'", 0},
        {"entries on the first day", "SELECT count(*) FROM s_shouru WHERE s_date = '2014-03-01'",
         2},
        {"entries on the last day", "SELECT count(*) FROM s_shouru WHERE s_date = '2024-02-29'", 2},
        {"days without two entries",
         "SELECT count(*) FROM (SELECT s_date FROM s_shouru GROUP BY s_date HAVING count(*) <> 2)",
         0},
        {"entries whose class is not their category's",
         "SELECT count(*) FROM s_shouru e JOIN v_fenlei v ON e.f_fenleiid = v.id "
         "WHERE e.f_class <> v.f_class",
         0},
        {"amounts not positive whole cents",
         "SELECT count(*) FROM s_shouru WHERE s_jine <= 0 "
         "OR abs(s_jine * 100 - round(s_jine * 100)) > 1e-6",
         0},
        {"loans whose outstanding amount is not lent minus repaid",
         "SELECT count(*) FROM s_jie WHERE abs(j_yuMoney - (j_chuMoney - j_ruMoney)) > 1e-6 "
         "OR j_yuMoney < 0",
         0},
    };
    for (const Count &c : counts) {
        // Streaming the label means a failure names the failing check, not just two numbers.
        EXPECT_EQ(scalar(db(), c.sql), c.expected) << c.what;
    }
    // Each class must have more than a twentieth of the entries: 7306 / 20 is 365 in integer
    // division, so each needs at least 366.
    for (const char *cls : {"S", "Z"})
        EXPECT_GT(
            scalar(db(), std::string("SELECT count(*) FROM s_z_all WHERE f_class = '") + cls + "'"),
            Entries / 20)
            << cls;
    // All four members and at least 40 categories must occur, so per-member and per-category
    // grouping works over realistic variety.
    EXPECT_GE(scalar(db(), "SELECT count(DISTINCT s_userid) FROM s_shouru"), 4);
    EXPECT_GE(scalar(db(), "SELECT count(DISTINCT f_fenleiid) FROM s_shouru"), 40);
}

// The file is handed over with its account totals rebuilt: the sums match the
// entries, loans and transfers, and every balance adds up.
TEST_F(BenchDataTest, AccountTotalsMatchTheData)
{
    // Column order: 0 id, 1 opening amount, 2–7 the six totals, 8 the balance. The loop below
    // relies on this order.
    const auto accounts
        = bench::rawSelect(db(),
                           "SELECT id, z_qcje, z_shouru, z_zhichu, z_jieru, z_jiechu, z_zhuanru, "
                           "z_zhuanchu, z_yue FROM z_zhanghu");
    // Recomputes an account's six sums in the same order as columns 2 to 7 above. ?1 is reused in
    // every subquery, so one bind serves all six. total() gives 0.0 rather than NULL for an
    // account with no rows.
    bench::RawStatement expected(
        db(),
        "SELECT "
        "(SELECT total(s_jine) FROM s_z_all WHERE f_class = 'S' AND s_zhanghuid = ?1), "
        "(SELECT total(s_jine) FROM s_z_all WHERE f_class = 'Z' AND s_zhanghuid = ?1), "
        "(SELECT total(j_yuMoney) FROM s_jie WHERE j_class = 'S' AND z_id = ?1), "
        "(SELECT total(j_yuMoney) FROM s_jie WHERE j_class = 'Z' AND z_id = ?1), "
        "(SELECT total(zXmoney) FROM s_zhanghistory WHERE zh2 = ?1), "
        "(SELECT total(zXmoney) FROM s_zhanghistory WHERE zh1 = ?1)");
    // A column may come back as an integer or a real, so both kinds are compared as doubles.
    auto number = [](const bench::RawValue &v) {
        return v.type == bench::Integer ? double(v.integer) : v.real;
    };
    for (const bench::RawRow &a : accounts) {
        // Reset before binding, so the one prepared statement can be stepped again for each
        // account.
        expected.reset();
        expected.bind(1, a[0].integer);
        ASSERT_TRUE(expected.step());
        // Recomputed column c pairs with account column c + 2. The 0.005 tolerance is half a cent.
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(number(a[size_t(c) + 2]), number(expected.value(c)), 0.005)
                << "account " << a[0].integer << " column " << c;
        // Balance is the opening amount plus columns 2, 4 and 6, minus columns 3, 5 and 7. This is
        // the same formula the rebuild's UPDATE uses in bench_reports.
        const double balance = number(a[1]) + number(a[2]) + number(a[4]) + number(a[6])
            - number(a[3]) - number(a[5]) - number(a[7]);
        EXPECT_NEAR(number(a[8]), balance, 0.005) << "account " << a[0].integer;
    }
    // At least four of the five accounts must carry both income and expenditure, so the totals are
    // exercised across accounts rather than on one.
    EXPECT_GT(scalar(db(), "SELECT count(*) FROM z_zhanghu WHERE z_shouru > 0 AND z_zhichu > 0"),
              3);
}

TEST_F(BenchDataTest, SameSeedSameData)
{
    // A cheap fingerprint of s_shouru: count, amount sum, note-length sum and the sum of a product
    // of the member, account and category ids. A change in amounts, notes or in which ids an entry
    // uses would most likely shift one of the figures.
    const std::string digest = "SELECT count(*), total(s_jine), total(length(s_other)), "
                               "total(s_userid * s_zhanghuid * f_fenleiid) FROM s_shouru";
    auto digestOf = [&digest](const QString &file, quint64 seed) {
        // Generates a new file, then reads it through its own connection. The file name must be
        // unused, because generation refuses existing files.
        bench::createBenchmarkDatabase(file, QString::fromLatin1(Password), Entries, LastDay, seed);
        auto other = store::Connection::open(file, QString::fromLatin1(Password));
        const bench::RawRow row = bench::rawSelect(other.get(), digest).at(0);
        return std::vector<double> {double(row[0].integer), row[1].real, row[2].real, row[3].real};
    };
    const auto original = digestOf(path(u"ignored.dll"), 7); // a fresh file with the same seed
    const bench::RawRow mine = bench::rawSelect(db(), digest).at(0);
    // The digests are compared for exact equality, without tolerance: the same seed must reproduce
    // the same doubles.
    EXPECT_EQ(
        original,
        (std::vector<double> {double(mine[0].integer), mine[1].real, mine[2].real, mine[3].real}));
    // A different seed must give a different digest; otherwise the equality above would also hold
    // if the seed were ignored.
    EXPECT_NE(digestOf(path(u"b.dll"), 8), original);
}

TEST_F(BenchDataTest, RefusesToOverwriteAFile)
{
    const QString file = path(u"taken.dll");
    {
        // The inner block closes the file again before generation is tried on it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The call must throw, and the checks below require the earlier content to be untouched.
    EXPECT_THROW(bench::createBenchmarkDatabase(file, QString::fromLatin1(Password), 10, LastDay),
                 store::StoreError);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes must be exactly those written before the call.
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

} // namespace
