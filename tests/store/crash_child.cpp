// The program's start-up on a data file followed by a loop of saves, to be killed
// at random moments by the crash test. Prints the number of each save once it is
// committed. With "stale" the views are first put out of date, so that the start-up
// has to rebuild them.
#include "store/data_module.h"
#include "store/statement.h"
#include "store/transaction.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString password = QString::fromLocal8Bit(argv[2]);
    const qint64 firstSave = QByteArray(argv[3]).toLongLong();
    const bool stale = argc > 4 && qstrcmp(argv[4], "stale") == 0;

    if (stale) {
        store::DataModule data(path, password);
        if (data.startupFailed())
            return 3;
        auto &db = data.connection();
        store::Transaction tx(db);
        db.execNative(QStringLiteral("DROP VIEW s_z_all; CREATE VIEW s_z_all AS SELECT 1 AS old"));
        tx.commit();
    }

    store::DataModule dataModule(path, password);
    if (dataModule.startupFailed()) {
        std::fprintf(stderr, "%s\n", qPrintable(dataModule.startupError()));
        return 4;
    }
    std::printf("started\n");
    std::fflush(stdout);
    auto &db = dataModule.connection();
    for (qint64 n = firstSave;; ++n) {
        // A save as the entry page makes it: the entry and its account's total.
        store::Transaction tx(db);
        db.exec(store::Statement {
            QStringLiteral("insert into s_shouru (f_fenleiid, s_jine, s_userid, s_other, "
                           "s_zhanghuid, s_date, f_class) values (5, :amount, 1, :note, 1, "
                           ":day, 'A')"),
            {{QStringLiteral("amount"), double(n % 1000) + 0.25},
             {QStringLiteral("note"), QStringLiteral("save %1").arg(n)},
             {QStringLiteral("day"), QStringLiteral("2012-03-05")}}});
        db.exec(store::Statement {
            QStringLiteral("update z_zhanghu set z_qcje = coalesce(z_qcje, 0) + 1 where id = 1"),
            {}});
        // Writes the kept sums follow: an earlier entry edited, a transfer, a loan repaid.
        db.exec(store::Statement {
            QStringLiteral("update s_shouru set s_jine = s_jine + 0.01, s_zhanghuid = 1 + "
                           "(s_zhanghuid % 3), s_date = :day where id = (select max(id) - 3 "
                           "from s_shouru)"),
            {{QStringLiteral("day"),
              QStringLiteral("2012-%1-07").arg(1 + n % 12, 2, 10, QLatin1Char('0'))}}});
        db.exec(store::Statement {
            QStringLiteral("insert into s_zhanghistory (zh1, zh2, zdate, zXmoney) values (1, 2, "
                           "'2012-03-05', :amount)"),
            {{QStringLiteral("amount"), double(n % 7) + 0.5}}});
        db.exec(store::Statement {
            QString::fromLatin1(n % 5 == 0
                                    ? "insert into s_jie (j_class, z_id, j_chuMoney, "
                                      "j_ruMoney, j_yuMoney) values ('Z', 2, 100, 0, 100)"
                                    : "update s_jie set j_yuMoney = j_yuMoney - 1 where id = "
                                      "(select max(id) from s_jie)"),
            {}});
        tx.commit();
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}
