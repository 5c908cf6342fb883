/*
 * Fills a new starter database with ten years of generated household data for the benchmarks:
 * members, two extra accounts with opening balances, weighted entries, loans and transfers. One
 * mt19937_64, seeded by the caller, makes every random draw. All rows go in within one transaction
 * with the kept sums suspended. The kept sums are then rebuilt once, and the account totals after
 * the commit. Any failure after the starter file exists removes the file.
 */
#include "bench_data.h"

#include "raw_sql.h"

#include "accounts/account_totals.h"
#include "starter/starter_database.h"
#include "store/connection.h"
#include "store/kept_sums.h"
#include "store/password_hash.h"
#include "store/query.h"
#include "store/transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>

namespace bench {
namespace {

using Rng = std::mt19937_64;

const char *const Members[] = {"爸爸", "妈妈", "小雨"};
const char *const ExtraAccounts[] = {"信用卡", "微信钱包"};
// Opening balances of the five accounts, in cents.
const qint64 OpeningCents[] = {152340, 2865000, 320055, 0, 86020};

const char *const ExpenditureNotes[]
    = {"",       "超市", "楼下便利店", "网上买的", "和同事一起", "周末",
       "给孩子", "老家", "出差",       "打折",     "月初",       "家里用"};
const char *const IncomeNotes[] = {"", "公司", "季度", "年终", "理财到期", "朋友还钱"};
const char *const Parties[]
    = {"王叔叔", "李阿姨", "张明", "刘芳", "陈强", "赵磊", "表哥", "同学小周"};
const char *const LoanNotes[] = {"", "口头约定", "有借条"};
const char *const TransferNotes[] = {"", "还信用卡", "取现", "充值"};

constexpr int LoanCount = 150;
constexpr int TransferCount = 250;
// Each entry is income with probability 0.12 and expenditure otherwise.
constexpr double IncomeShare = 0.12;

// A category as the generator draws from it: how often it is used and the
// typical amount of one entry.
struct Category
{
    qint64 id;
    std::string cls;
    double weight;
    double typicalYuan;
};

// Returns one pool element, each equally likely.
template<size_t N> const char *pick(Rng &rng, const char *const (&pool)[N])
{
    return pool[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

std::string isoDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// Converts cents to yuan for REAL columns: 152340 cents becomes 1523.4.
double yuan(qint64 cents)
{
    return double(cents) / 100.0;
}

// The existing user id 1 comes first, so with the three members there are four ids, one for each
// weight of `pickMember`. Each member gets the hash of an empty password.
std::vector<qint64> addMembers(store::Connection *db)
{
    std::vector<qint64> ids {1};
    RawStatement st(db, "INSERT INTO s_user (sys_name, sys_pwd) VALUES (?, ?)");
    const std::string emptyPassword = store::password::hash(QString()).toStdString();
    for (const char *name : Members) {
        st.reset();
        st.bindAll({std::string(name), emptyPassword});
        st.step();
        ids.push_back(db->lastInsertId());
    }
    return ids;
}

std::vector<qint64> addAccounts(store::Connection *db)
{
    for (const char *name : ExtraAccounts)
        rawExec(db,
                "INSERT INTO z_zhanghu (z_name, z_qcje, z_shouru, z_zhichu, z_jieru, z_jiechu, "
                "z_zhuanru, z_zhuanchu, z_yue) VALUES (?, 0, 0, 0, 0, 0, 0, 0, 0)",
                {std::string(name)});
    std::vector<qint64> ids;
    // Reads back every account, the starter ones and the two extras, in id order.
    for (const RawRow &row : rawSelect(db, "SELECT id FROM z_zhanghu ORDER BY id"))
        ids.push_back(row[0].integer);
    for (size_t i = 0; i < ids.size() && i < std::size(OpeningCents); ++i)
        rawExec(db, "UPDATE z_zhanghu SET z_qcje = ? WHERE id = ?",
                {yuan(OpeningCents[i]), ids[i]});
    return ids;
}

// Second-level categories with a use frequency that falls off by rank, so that
// rankings have clear leaders, and a typical amount drawn per category.
std::vector<Category> categoriesOf(store::Connection *db, Rng &rng)
{
    std::vector<Category> out;
    const auto rows = rawSelect(db,
                                "SELECT c.id, p.f_class FROM s_fenlei c JOIN s_fenlei p "
                                "ON c.f_id = p.id ORDER BY c.id");
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const RawRow &row : rows) {
        Category c {row[0].integer, row[1].text, 0, 0};
        const bool income = c.cls == "S";
        // log-uniform: 8 .. 600 yuan spent, 300 .. 12 000 yuan received
        const double lo = income ? 300.0 : 8.0, hi = income ? 12000.0 : 600.0;
        // A draw of 0.5 gives 8·√75 ≈ 69.3 yuan for an expenditure category.
        c.typicalYuan = lo * std::pow(hi / lo, unit(rng));
        out.push_back(c);
    }
    std::shuffle(out.begin(), out.end(), rng);
    // After the shuffle, rank 0 weighs 1, rank 1 weighs 0.574 and rank 9 weighs 0.158.
    for (size_t rank = 0; rank < out.size(); ++rank)
        out[rank].weight = 1.0 / std::pow(double(rank + 1), 0.8);
    return out;
}

void addEntries(store::Connection *db, Rng &rng, qint64 count, const QDate &first, int days,
                const std::vector<Category> &categories, const std::vector<qint64> &members,
                const std::vector<qint64> &accounts)
{
    std::vector<std::string> dayText;
    dayText.reserve(size_t(days));
    for (int d = 0; d < days; ++d)
        dayText.push_back(isoDay(first.addDays(d)));

    // Index 1 holds income categories and index 0 expenditure ones, matching `k` below.
    std::vector<const Category *> byClass[2];
    std::vector<double> weights[2];
    for (const Category &c : categories) {
        const int k = c.cls == "S" ? 1 : 0;
        byClass[k].push_back(&c);
        weights[k].push_back(c.weight);
    }
    std::discrete_distribution<size_t> pickCategory[2]
        = {{weights[0].begin(), weights[0].end()}, {weights[1].begin(), weights[1].end()}};
    std::discrete_distribution<size_t> pickMember {35, 35, 20, 10};
    std::discrete_distribution<size_t> pickAccount {30, 30, 20, 10, 10};
    std::bernoulli_distribution isIncome(IncomeShare), noNote(0.01), wholeYuan(0.3);
    std::normal_distribution<double> spread(0.0, 0.7);

    RawStatement insert(db,
                        "INSERT INTO s_shouru (f_fenleiid, s_jine, s_userid, s_other, "
                        "s_zhanghuid, s_date, f_class) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (qint64 i = 0; i < count; ++i) {
        const int k = isIncome(rng) ? 1 : 0;
        const Category &c = *byClass[k][pickCategory[k](rng)];
        // The amount is log-normal around the category's typical amount: exp of a normal draw with
        // σ 0.7.
        const double amount = c.typicalYuan * std::exp(spread(rng));
        // An amount is at least one cent. Whole-yuan entries are rounded down, at least to 100
        // cents: 1234 becomes 1200 and 50 becomes 100.
        qint64 cents = std::max<qint64>(1, std::llround(amount * 100.0));
        if (wholeYuan(rng))
            cents = std::max<qint64>(100, cents / 100 * 100);
        const char *note
            = noNote(rng) ? nullptr : (k ? pick(rng, IncomeNotes) : pick(rng, ExpenditureNotes));
        // evenly spread, the first entry on the first day and the last on the last
        const qint64 d = i == count - 1 ? days - 1 : i * days / count;
        const std::string &day = dayText[size_t(d)];

        insert.reset();
        // Elements of a braced list are evaluated left to right, so the draws happen in a fixed
        // order. The modulo keeps member and account indexes in range.
        insert.bindAll({c.id, yuan(cents), members[pickMember(rng) % members.size()],
                        note ? RawBind(std::string(note)) : RawBind(),
                        accounts[pickAccount(rng) % accounts.size()], day, c.cls});
        insert.step();
    }
}

void addLoans(store::Connection *db, Rng &rng, const QDate &first, int days,
              const std::vector<qint64> &accounts)
{
    RawStatement insert(db,
                        "INSERT INTO s_jie (j_class, j_date, z_id, j_chuMoney, j_ruMoney, "
                        "j_yuMoney, j_shoudate, j_jiege, j_jiekuanren, j_other) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::uniform_int_distribution<int> day(0, days - 1), term(30, 365), hundreds(5, 500),
        cents(0, 99);
    // `accounts` must not be empty, since the upper bound is its size minus one.
    std::uniform_int_distribution<size_t> account(0, accounts.size() - 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < LoanCount; ++i) {
        const QDate date = first.addDays(day(rng));
        // The amount lent is 500 to 50,000 whole yuan. A fifth of loans also get 0–99 cents.
        const qint64 lent = qint64(hundreds(rng)) * 10000 + (unit(rng) < 0.2 ? cents(rng) : 0);
        const double settled = unit(rng);
        // 40% of loans are unpaid, 30% fully repaid, and the rest repaid by a random fraction. The
        // balance is what remains.
        const qint64 repaid = settled < 0.4 ? 0
            : settled < 0.7                 ? lent
                                            : qint64(double(lent) * unit(rng));
        insert.reset();
        insert.bindAll({std::string(unit(rng) < 0.5 ? "S" : "Z"), isoDay(date),
                        accounts[account(rng)], yuan(lent), yuan(repaid), yuan(lent - repaid),
                        isoDay(date.addDays(term(rng))), std::string(pick(rng, Parties)),
                        std::string(pick(rng, Parties)), std::string(pick(rng, LoanNotes))});
        insert.step();
    }
}

void addTransfers(store::Connection *db, Rng &rng, const QDate &first, int days,
                  const std::vector<qint64> &accounts)
{
    RawStatement insert(db,
                        "INSERT INTO s_zhanghistory (zh1, zh2, zdate, zXmoney, other) "
                        "VALUES (?, ?, ?, ?, ?)");
    std::uniform_int_distribution<int> day(0, days - 1);
    std::uniform_int_distribution<qint64> cents(10000, 2000000);
    std::uniform_int_distribution<size_t> account(0, accounts.size() - 1);
    for (int i = 0; i < TransferCount; ++i) {
        const size_t from = account(rng);
        size_t to = account(rng);
        // a couple of transfers from an account to itself, as users do make them
        if (to == from && i % 50 != 0)
            to = (from + 1) % accounts.size();
        insert.reset();
        insert.bindAll({accounts[from], accounts[to], isoDay(first.addDays(day(rng))),
                        yuan(cents(rng)), std::string(pick(rng, TransferNotes))});
        insert.step();
    }
}

} // namespace

BenchData createBenchmarkDatabase(const QString &path, const QString &password, qint64 entries,
                                  const QDate &lastDay, quint64 seed)
{
    starter::createStarterDatabase(path, password);
    BenchData data;
    data.lastDay = lastDay;
    // The first day is the day after the same date ten years earlier, so `days` covers ten years
    // including both ends.
    data.firstDay = lastDay.addYears(-10).addDays(1);
    const int days = int(data.firstDay.daysTo(lastDay)) + 1;
    try {
        auto connection = store::Connection::open(path, password);
        store::Connection *db = connection.get();
        // A negative cache size is in KiB, so this gives a cache of about 256 MiB.
        connection->execNative(QStringLiteral("PRAGMA cache_size = -262144"));
        Rng rng(seed);
        {
            store::Transaction transaction(*connection);
            // Loaded with the triggers at rest and the kept sums built once after, as the
            // upgrade of an old file builds them; the time of that is reported.
            std::optional<store::kept::Suspension> quiet(std::in_place, *connection);
            const std::vector<qint64> members = addMembers(db);
            const std::vector<qint64> accounts = addAccounts(db);
            const std::vector<Category> categories = categoriesOf(db, rng);
            addEntries(db, rng, entries, data.firstDay, days, categories, members, accounts);
            addLoans(db, rng, data.firstDay, days, accounts);
            addTransfers(db, rng, data.firstDay, days, accounts);
            quiet.reset();
            QElapsedTimer timer;
            timer.start();
            store::kept::rebuild(*connection);
            std::fprintf(stderr, "kept sums of %lld entries built in %lld ms\n",
                         static_cast<long long>(entries), static_cast<long long>(timer.elapsed()));
            transaction.commit();
        }
        // The account totals are rebuilt after the commit, through a store query on the same
        // connection.
        store::Query query(*connection);
        accounts::rebuildAccountTotals(query);
    } catch (...) {
        // The starter file is removed on any failure inside the block; then the exception goes on
        // to the caller.
        QFile::remove(path);
        throw;
    }
    data.entries = entries;
    data.loans = LoanCount;
    data.transfers = TransferCount;
    return data;
}

} // namespace bench
