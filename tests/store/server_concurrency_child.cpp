// One member's program in the server concurrency test: books entries, transfers and
// loans into a server book the way the pages save them, every row tagged with this
// client's number, and brings the account totals up to date as the main window does.
//   pelora_server_client URI CLIENT COUNT
// Prints "ready", waits for a line on stdin, books, prints "done"; exit 1 with the
// store's message on any error.
#include "accounts/account_totals.h"
#include "accounts/accounts_statements.h"
#include "ledger/ledger_statements.h"
#include "loans/loans_statements.h"
#include "store/class_letter.h"
#include "store/connection.h"
#include "store/money.h"
#include "store/query.h"
#include "store/store_error.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The tags and amounts the test checks against; both sides compute them alike.
const QDate FirstDay(2026, 1, 1);
const QDate FarPast(1990, 1, 1); // opens the grids empty

qint64 scalarId(store::Connection &db, const QString &sql)
{
    store::Query q(db);
    q.setSql(sql);
    q.open();
    return q.value(0, 0).toLongLong();
}

void bookTransfer(store::Connection &db, int client, int i)
{
    // The transfers page: its grid, one row appended, the batch written.
    store::Query transfers(db);
    transfers.open(accounts::sql::transferList(FarPast, FarPast));
    transfers.append();
    transfers.setFieldValue(QStringLiteral("zh1"), 1 + (i + client) % 3);
    transfers.setFieldValue(QStringLiteral("zh2"), 1 + (i + client + 1) % 3);
    transfers.setFieldValue(QStringLiteral("转账时间"), FirstDay.addDays(i % 28));
    transfers.setFieldValue(QStringLiteral("转账金额"),
                            QVariant::fromValue(store::Money::fromUnits(10000 * (client + 1))));
    transfers.setFieldValue(QStringLiteral("备注"), QStringLiteral("c%1t%2").arg(client).arg(i));
    transfers.updateBatch();
}

void bookLoan(store::Connection &db, int client, int i)
{
    // The loans register: a new row with the page's class, then the outstanding amounts.
    const store::LoanClass loanClass = i % 2 ? store::LoanClass::Lent : store::LoanClass::Borrowed;
    store::Query loans(db);
    loans.open(loans::sql::loanList(loans::sql::Filter::All, loanClass, FarPast, FarPast));
    loans.append();
    loans.setFieldValue(QStringLiteral("j_class"), store::letter(loanClass));
    loans.setFieldValue(QStringLiteral("日期"), FirstDay.addDays(i % 28));
    loans.setFieldValue(QStringLiteral("z_id"), 1 + (i + client) % 3);
    loans.setFieldValue(QStringLiteral("借出金额"),
                        QVariant::fromValue(store::Money::fromUnits(50000 * (client + 1))));
    loans.setFieldValue(QStringLiteral("已还金额"), QVariant::fromValue(store::Money()));
    loans.setFieldValue(QStringLiteral("借款人"), QStringLiteral("成员%1").arg(client));
    loans.setFieldValue(QStringLiteral("备注"), QStringLiteral("c%1l%2").arg(client).arg(i));
    loans.updateBatch();
    db.exec(loans::sql::refreshOutstanding());
}

int book(const QString &uri, int client, int count)
{
    const auto db = store::Connection::openServer({uri, QString()});
    const qint64 expenditureCategory
        = scalarId(*db,
                   QStringLiteral("select min(id) from s_fenlei where f_id<>0 and "
                                  "f_class='Z'"));
    const qint64 incomeCategory
        = scalarId(*db,
                   QStringLiteral("select min(id) from s_fenlei where f_id<>0 and "
                                  "f_class='S'"));
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    store::Query totals(*db);
    for (int i = 0; i < count; ++i) {
        // The entry pages' 保存.
        const bool income = i % 5 == 0;
        ledger::statements::EntryValues values;
        values.categoryId = income ? incomeCategory : expenditureCategory;
        values.amount = store::Money::fromUnits(10000 * (client + 1) + 100 * (i % 97));
        values.memberId = 1;
        values.note = QStringLiteral("c%1e%2").arg(client).arg(i);
        values.accountId = 1 + (i + client) % 3;
        values.date = FirstDay.addDays(i % 28);
        db->exec(ledger::statements::insertEntry(
            values, income ? store::EntryClass::Income : store::EntryClass::Expenditure));
        if (i % 20 == 0)
            bookTransfer(*db, client, i);
        if (i % 50 == 0)
            bookLoan(*db, client, i);
        if (i % 100 == 99)
            accounts::rebuildAccountTotals(totals);
    }
    accounts::rebuildAccountTotals(totals);
    std::printf("done\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: pelora_server_client URI CLIENT COUNT\n");
        return 2;
    }
    try {
        return book(args[1], args[2].toInt(), args[3].toInt());
    } catch (const store::StoreError &e) {
        std::fprintf(stderr, "client %s: %s %s\n", qPrintable(args[2]), qPrintable(e.message()),
                     qPrintable(e.details()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "client %s: %s\n", qPrintable(args[2]), e.what());
    }
    return 1;
}
