/*
 * Fills a fresh starter database in the object's own directory with random spending entries and
 * inserts all of them in one transaction. The generator has a fixed seed, so two runs with the
 * same count get the same rows apart from dates, which count back from today. entryListSql is the
 * list query that both the benchmark and the demo page run over these rows.
 */
#include "sample_data.h"

#include "starter/starter_database.h"
#include "store/query.h"
#include "store/transaction.h"

#include <QDate>
#include <QDir>
#include <QRandomGenerator>

namespace {

const QString Password = QStringLiteral("widgetbench");

const char16_t *const Notes[]
    = {u"", u"超市", u"早餐", u"给孩子买书", u"地铁卡充值", u"水电费", u"周末聚餐", u"药店"};

} // namespace

SampleDatabase::SampleDatabase(int entries)
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("fmy.dll"));
    starter::createStarterDatabase(path, Password);
    m_connection = store::Connection::open(path, Password);
    store::Connection &c = *m_connection;

    store::Query categories(c);
    categories.setSql(QStringLiteral("select id from s_fenlei where f_id<>0 and f_class='Z'"));
    categories.open();
    store::Query accounts(c);
    accounts.setSql(QStringLiteral("select id from z_zhanghu"));
    accounts.open();

    // Entries come 40 to a day and end yesterday: with 400 entries, first is ten days back and
    // entry 399 lands on day 399 / 40 = 9, which is yesterday.
    QRandomGenerator random(20240305);
    const QDate first = QDate::currentDate().addDays(-entries / 40);
    store::Transaction transaction(c);
    for (int i = 0; i < entries; ++i) {
        // The upper bound of bounded() is excluded, so amounts run from 0.01 to 499.99. The
        // category and account queries must each have at least one row to pick from.
        const int cents = int(random.bounded(1, 50000));
        const QVariantMap params = {
            {QStringLiteral("f"),
             categories.value(int(random.bounded(categories.recordCount())), 0)},
            {QStringLiteral("j"), cents / 100.0},
            {QStringLiteral("o"), QString::fromUtf16(Notes[random.bounded(int(std::size(Notes)))])},
            {QStringLiteral("z"), accounts.value(int(random.bounded(accounts.recordCount())), 0)},
            {QStringLiteral("d"), first.addDays(i / 40)},
        };
        c.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,"
                              "s_zhanghuid,s_date,f_class) values (:f,:j,1,:o,:z,:d,'Z')"),
               params);
    }
    transaction.commit();
}

QString entryListSql()
{
    // Both ends of between are inclusive, so t1 and t2 themselves are in the range.
    return QStringLiteral("select id as 编号,s_date as 时间 ,f_name as 项目,sys_name as 收付款人,"
                          "s_jine as 金额,z_name as 账户,s_other as 备注 from s_z_all where "
                          "f_class='Z' and s_date between :t1 and :t2");
}
