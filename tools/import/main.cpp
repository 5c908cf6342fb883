// pelora-import DBFILE BILL [--dry-run]
// Books an Alipay or WeChat bill into a database file with the rules learned in the
// program; what no rule decides goes to the first category of each class, the first
// account and member 1. --dry-run only reads: it prints the rows read and the count
// and exact sum of the income and expenditure rows that would be booked.
#include "billimport/bill_error.h"
#include "billimport/bill_reader.h"
#include "billimport/import_plan.h"
#include "billimport/importer.h"
#include "store/app_settings.h"
#include "store/connection.h"
#include "store/store_error.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments();
    const bool dryRun = args.removeAll(u"--dry-run"_s) > 0;
    if (args.size() != 3) {
        err << "usage: pelora-import DBFILE BILL [--dry-run]\n";
        return 2;
    }
    try {
        const billimport::Bill bill = billimport::readBill(args[2]);
        for (const auto &m : bill.malformed)
            err << "line " << m.line << ": " << m.reason << '\n';
        const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
        auto db = store::Connection::open(args[1], settings.databasePassword);
        const billimport::BookContext books(*db);
        const auto rows = billimport::planRows(bill, books, billimport::firstChoices(books));
        if (dryRun) {
            const billimport::ImportResult would = billimport::tally(rows);
            out << "rows\tincome_rows\tincome_sum\tspend_rows\tspend_sum\n"
                << bill.records.size() << '\t' << would.incomeCount << '\t'
                << would.incomeSum.toFixed(2) << '\t' << would.expenditureCount << '\t'
                << would.expenditureSum.toFixed(2) << '\n';
            return 0;
        }
        const auto result = billimport::bookRows(*db, bill.source, rows, books);
        out << result.summary() << '\n';
        return 0;
    } catch (const billimport::BillError &e) {
        err << e.message() << '\n';
    } catch (const billimport::ImportRefused &e) {
        err << e.message() << '\n';
    } catch (const store::StoreError &e) {
        err << e.message() << '\n';
    }
    return 1;
}
