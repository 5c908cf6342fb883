// pelora-import [--password-file FILE] DBFILE|URI BILL [--dry-run]
// Books an Alipay or WeChat bill into a database file with the rules learned in the
// program; what no rule decides goes to the first category of each class, the account
// named after the app (支付宝, 微信) and member 1. The tool creates no account: in a book
// without the app's account those trades go to the first account, and stderr says so.
// --dry-run only reads: it prints the rows read and the count and exact sum of the
// income and expenditure rows that would be booked. A book of an older version is
// brought up to date first, as the program does at start; a dry run leaves such a
// book alone and asks for it to be brought up to date.
// Rows that cannot be read are listed on stderr with their line and reason, with the
// count of trades the bill held and read; the rest is still booked (or counted), and
// the tool then exits 3.
// The book's lock is honoured as the program does: a book open in the program (or
// locked by another computer) is refused with the program's message. A dry run opens
// the file read-only; it goes on without a lock where none can be made.
// A book with its own password asks for it on the terminal, or reads it from the
// first line of the file named by --password-file.
// A postgresql:// URI names a book on a family server instead: no lock file there (the
// server keeps its members' writes apart); its password comes from PGPASSWORD or
// ~/.pgpass, or is asked for on the terminal, never from the command line.
#include "billimport/bill_error.h"
#include "billimport/bill_reader.h"
#include "billimport/import_plan.h"
#include "billimport/importer.h"
#include "store/app_settings.h"
#include "store/book_key.h"
#include "store/book_lock.h"
#include "store/connection.h"
#include "store/schema.h"
#include "store/server_address.h"
#include "store/store_error.h"
#include "store/tool_main.h"
#include "store/transaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments();
    const bool dryRun = args.removeAll(u"--dry-run"_s) > 0;
    QString passwordFile;
    try {
        passwordFile = store::takePasswordFileOption(args);
    } catch (const store::StoreError &e) {
        err << e.message() << '\n';
        return 2;
    }
    if (args.size() != 3) {
        err << "usage: pelora-import [--password-file FILE] DBFILE|URI BILL [--dry-run]\n"
               "  URI  postgresql://[user@]host[:port]/database of a server book\n";
        return 2;
    }
    try {
        const billimport::Bill bill = billimport::readBill(args[2]);
        for (const auto &row : bill.malformed)
            err << "line " << row.line << ": " << row.reason << '\n';
        // Trades left unread fail the run, once what could be read is done.
        const int unreadExit = bill.malformed.isEmpty() ? 0 : 3;
        if (unreadExit != 0)
            err << billimport::readCount(bill) << "，" << bill.malformed.size()
                << " 笔无法读取，未导入\n";
        // A missing book needs no lock: opening it says that it is missing.
        const bool server = store::isServerUri(args[1]);
        std::optional<store::BookLock> lock;
        if (!server && QFileInfo::exists(args[1]))
            lock.emplace(args[1]);
        if (lock && !lock->held()
            && !(dryRun && lock->status() == store::BookLock::Status::NoLockFile)) {
            err << lock->message() << '\n';
            return 1;
        }
        const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
        auto db = store::openToolBook(args[1], settings.databasePassword, passwordFile,
                                      dryRun ? store::Connection::OpenMode::ReadOnly
                                             : store::Connection::OpenMode::ReadWrite);
        store::checkSchemaVersion(*db);
        if (store::schemaVersion(*db) < store::SchemaVersion) {
            if (dryRun) {
                err << "数据库文件 " << args[1]
                    << " 是旧版本的数据格式，试算不改动账本。请先用Pelora家庭记账本打开它一次，"
                       "或者不加 --dry-run 直接导入。\n";
                return 1;
            }
            store::Transaction transaction(*db);
            store::upgradeSchema(*db);
            transaction.commit();
        }
        const billimport::BookContext books(*db);
        const auto rows = billimport::planRows(bill, books, billimport::firstChoices(books));
        if (const QString note = billimport::defaultAccountNote(bill.source, rows, books);
            !note.isEmpty())
            err << note << '\n';
        if (dryRun) {
            const billimport::ImportResult would = billimport::tally(rows);
            out << "rows\tincome_rows\tincome_sum\tspend_rows\tspend_sum\n"
                << bill.records.size() << '\t' << would.incomeCount << '\t'
                << would.incomeSum.toFixed(2) << '\t' << would.expenditureCount << '\t'
                << would.expenditureSum.toFixed(2) << '\n';
            return unreadExit;
        }
        const auto result = billimport::bookRows(*db, bill.source, rows, books);
        out << result.summary() << '\n';
        return unreadExit;
    } catch (const billimport::BillError &e) {
        err << e.message() << '\n';
    } catch (const billimport::ImportRefused &e) {
        err << e.message() << '\n';
    } catch (const store::StoreError &e) {
        err << e.message() << '\n';
    }
    return 1;
}
