/*
 * Fills a newly created starter database with a repeatable household history. It adds two accounts
 * and sets opening amounts on ids 1 to 5. One pass over each day, from 420 days before today up to
 * today, books expenditure and income entries and account transfers, and two loan rows are added
 * at the end. categories reads the ids of one class once, and idOf maps names to them for the book
 * lambda. All writes share one transaction committed at the end, and the fixed seed makes the same
 * today give the same rows as long as the order of random draws is kept.
 */
#include "household.h"

#include "starter/starter_database.h"
#include "store/class_letter.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/transaction.h"

#include <QRandomGenerator>
#include <QVector>

namespace {

struct Category
{
    int id;
    QString name;
};

// Reads the categories of one class ordered by id, so the first element is the one with the lowest
// id.
QVector<Category> categories(store::Connection &db, store::EntryClass entryClass)
{
    store::Query q(db);
    q.setSql(QStringLiteral("select id,f_name from v_fenlei where f_class=:c order by id"));
    q.setParameter(QStringLiteral("c"), store::letter(entryClass));
    q.open();
    QVector<Category> out;
    for (int r = 0; r < q.recordCount(); ++r)
        out.push_back({q.value(r, 0).toInt(), q.value(r, 1).toString()});
    return out;
}

// Linear search by exact name; with no match the first category's id is returned, so the entry is
// still booked under some category of that class.
int idOf(const QVector<Category> &list, const QString &name)
{
    for (const Category &c : list) {
        if (c.name == name)
            return c.id;
    }
    return list.first().id;
}

} // namespace

void createHousehold(const QString &path, const QString &password, const QDate &today)
{
    starter::createStarterDatabase(path, password);
    auto connection = store::Connection::open(path, password);
    store::Connection &db = *connection;
    store::Transaction transaction(db);
    db.exec(
        QStringLiteral("insert into z_zhanghu (z_name,z_other) values ('信用卡','每月 8 日还款'),"
                       "('微信钱包','')"));
    // Indexed by id - 1: account 1 gets 2000 and account 5 gets 860.2.
    const double opening[] = {2000, 35000, 3200.55, 0, 860.2};
    // The update changes only rows whose id exists; an id with no row is passed over by the
    // statement without error.
    for (int id = 1; id <= 5; ++id) {
        db.exec(QStringLiteral("update z_zhanghu set z_qcje=:v where id=:id"),
                {{QStringLiteral("v"), opening[id - 1]}, {QStringLiteral("id"), id}});
    }

    const QVector<Category> spend = categories(db, store::EntryClass::Expenditure);
    const QVector<Category> earn = categories(db, store::EntryClass::Income);
    const QString entry = QStringLiteral(
        "insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,s_date,f_class) "
        "values (:f,:j,1,:o,:z,:d,:c)");
    // Every entry is booked with s_userid 1; the note is empty unless given, and the class is
    // stored as its letter from store::letter.
    const auto book = [&](int category, double amount, int account, const QDate &day,
                          store::EntryClass entryClass, const QString &note = {}) {
        db.exec(entry,
                {{QStringLiteral("f"), category},
                 {QStringLiteral("j"), amount},
                 {QStringLiteral("o"), note},
                 {QStringLiteral("z"), account},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("c"), store::letter(entryClass)}});
    };
    const QString transfer = QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney,"
                                            "other) values (:a,:b,:d,:m,:o)");
    const auto move = [&](int from, int to, const QDate &day, double amount, const QString &note) {
        db.exec(transfer,
                {{QStringLiteral("a"), from},
                 {QStringLiteral("b"), to},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("m"), amount},
                 {QStringLiteral("o"), note}});
    };

    // Each draw depends on every earlier one, so adding, removing or reordering a bounded() call
    // below changes all the data generated after it.
    QRandomGenerator random(20240305);
    const int daily[]
        = {idOf(spend, QStringLiteral("早午晚餐")), idOf(spend, QStringLiteral("买菜")),
           idOf(spend, QStringLiteral("水果零食")), idOf(spend, QStringLiteral("公共交通")),
           idOf(spend, QStringLiteral("日常用品")), idOf(spend, QStringLiteral("打车租车"))};
    const int occasional[]
        = {idOf(spend, QStringLiteral("衣服裤子")), idOf(spend, QStringLiteral("聚会请客")),
           idOf(spend, QStringLiteral("书报杂志")), idOf(spend, QStringLiteral("药品")),
           idOf(spend, QStringLiteral("红包礼金"))};
    // 421 days in all, today included; within a day the draws follow the order of the checks
    // below.
    for (QDate day = today.addDays(-420); day <= today; day = day.addDays(1)) {
        // bounded(3) yields 0 to 2 and the loop runs down to 0 inclusive, so each day gets one to
        // three small spends.
        for (int i = int(random.bounded(3)); i >= 0; --i) {
            // Draws 1 to 5, but 4 is sent to 3 below, so small daily spends never land on account
            // 4; amounts run from 5.00 to 94.99 (5 + 0/100 up to 5 + 8999/100).
            const int account = 1 + int(random.bounded(5));
            book(daily[random.bounded(int(std::size(daily)))], 5 + random.bounded(9000) / 100.0,
                 account == 4 ? 3 : account, day, store::EntryClass::Expenditure);
        }
        // A one-in-six chance of a larger spend of 50.00 to 649.99, always on account 4.
        if (random.bounded(6) == 0) {
            book(occasional[random.bounded(int(std::size(occasional)))],
                 50 + random.bounded(60000) / 100.0, 4, day, store::EntryClass::Expenditure);
        }
        // Fixed-day events test day(): every month has a 5th, 8th, 10th, 12th, 20th and 25th, so
        // each fires once a month within the range.
        if (day.day() == 5)
            book(idOf(spend, QStringLiteral("房租")), 3500, 2, day, store::EntryClass::Expenditure,
                 QStringLiteral("房租"));
        if (day.day() == 12)
            book(idOf(spend, QStringLiteral("水电煤气")), 180 + random.bounded(12000) / 100.0, 3,
                 day, store::EntryClass::Expenditure);
        // Salary day: 12800 comes in on account 2 and 2800 of it moves out the same day, 2000 to
        // account 3 and 800 to account 1.
        if (day.day() == 10) {
            book(idOf(earn, QStringLiteral("工资")), 12800, 2, day, store::EntryClass::Income,
                 QStringLiteral("月薪"));
            move(2, 3, day, 2000, QStringLiteral("充值支付宝"));
            move(2, 1, day, 800, QStringLiteral("取现"));
        }
        // From account 2 to account 4 on the 8th, 1500.00 to 2499.99.
        if (day.day() == 8)
            move(2, 4, day, 1500 + random.bounded(100000) / 100.0, QStringLiteral("还信用卡"));
        if (day.day() == 20) {
            book(idOf(earn, QStringLiteral("利息收入")), 30 + random.bounded(3000) / 100.0, 2, day,
                 store::EntryClass::Income);
            move(3, 5, day, 300, QStringLiteral("零钱"));
        }
        // Only on the 25th of March, June, September and December, the months divisible by 3.
        if (day.day() == 25 && day.month() % 3 == 0)
            book(idOf(earn, QStringLiteral("奖金")), 6000, 2, day, store::EntryClass::Income,
                 QStringLiteral("季度奖"));
        // About one day in 25 brings 200.00 to 1699.99 on account 5; about one day in 40 brings
        // 200.00 to 999.99 on account 1.
        if (random.bounded(25) == 0)
            book(idOf(earn, QStringLiteral("兼职收入")), 200 + random.bounded(150000) / 100.0, 5,
                 day, store::EntryClass::Income);
        if (random.bounded(40) == 0)
            book(idOf(earn, QStringLiteral("礼金收入")), 200 + random.bounded(80000) / 100.0, 1,
                 day, store::EntryClass::Income);
    }
    // Two rows dated 200 and 380 days before today; in each, the third amount equals the first
    // minus the second (5000 - 2000 = 3000, 20000 - 5000 = 15000).
    db.exec(
        QStringLiteral("insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney,"
                       "j_jiege,j_other) values ('Z',:d1,2,5000,2000,3000,'老王','装修周转'),"
                       "('S',:d2,2,20000,5000,15000,'爸妈','首付')"),
        {{QStringLiteral("d1"), today.addDays(-200)}, {QStringLiteral("d2"), today.addDays(-380)}});
    // Nothing written above is committed before this call.
    transaction.commit();
}
