// pelora-export [--time] [--password-file FILE] DBFILE|URI FROM TO CLASS [MEMBER]
// OUT.xls|OUT.xlsx|OUT.csv Writes the entry list of the print and export page as a worksheet file,
// with the same query and writers: FROM and TO as yyyy-MM-dd (both included), CLASS 收入 or 支出
// (or S and Z), MEMBER a member's name (every member when left out or 全部用户).
// OUT is written as given; its extension picks the format. --time prints how long the
// query and the file took. A book with its own password asks for it on the terminal,
// or reads it from the first line of the file named by --password-file. A postgresql://
// URI names a book on a family server; its password comes from PGPASSWORD or ~/.pgpass,
// or is asked for on the terminal.
#include "printing/entry_sheet.h"
#include "store/app_settings.h"
#include "store/book_key.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/tool_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

int usage(QTextStream &err)
{
    err << "usage: pelora-export [--time] [--password-file FILE] DBFILE|URI FROM TO CLASS "
           "[MEMBER] OUT\n"
           "  URI       postgresql://[user@]host[:port]/database of a server book\n"
           "  FROM, TO  yyyy-MM-dd, both included\n"
           "  CLASS     收入 or 支出 (S or Z)\n"
           "  MEMBER    a member's name; every member when left out\n"
           "  OUT       ends in .xls, .xlsx or .csv, which picks the format\n";
    return 2;
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments().mid(1);
    const bool timed = args.removeAll(QStringLiteral("--time")) > 0;
    const QString passwordFile = store::takePasswordFileOption(args);
    if (args.size() != 5 && args.size() != 6)
        return usage(err);

    printing::EntryChoice choice;
    choice.from = QDate::fromString(args[1], QStringLiteral("yyyy-MM-dd"));
    choice.to = QDate::fromString(args[2], QStringLiteral("yyyy-MM-dd"));
    if (!choice.from.isValid() || !choice.to.isValid()) {
        err << "dates must be yyyy-MM-dd\n";
        return usage(err);
    }
    const QString classArgument = args[3];
    using store::EntryClass;
    if (classArgument == store::letter(EntryClass::Expenditure)
        || classArgument == printing::ExpenditureText)
        choice.entryClass = EntryClass::Expenditure;
    else if (classArgument == store::letter(EntryClass::Income)
             || classArgument == printing::IncomeText)
        choice.entryClass = EntryClass::Income;
    else {
        err << "class must be 收入 or 支出 (S or Z)\n";
        return usage(err);
    }
    choice.memberText = args.size() == 6 ? args[4] : printing::AllMembers;
    const QString target = args.last();
    const std::optional<printing::SheetFormat> format = printing::formatOfFileName(target);
    if (!format) {
        err << "pelora-export: " << target << " must end in .xls, .xlsx or .csv\n";
        return 2;
    }

    QElapsedTimer stopwatch;
    stopwatch.start();
    const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
    auto db = store::openToolBook(args[0], settings.databasePassword, passwordFile);
    const qint64 opened = stopwatch.restart();
    store::Query query(*db);
    query.open(printing::entryStatement(choice));
    const qint64 queried = stopwatch.restart();
    const printing::ExportReport report = printing::exportEntries(query, target, *format);
    const qint64 written = stopwatch.elapsed();
    if (report.changedCells > 0)
        err << report.changedCells << (report.changedCells == 1 ? " cell holds" : " cells hold")
            << " characters that .xls cannot store; they were written as '?'. "
               "Export to .xlsx to keep them.\n";
    if (timed) {
        err << "rows " << query.recordCount() << ", open " << opened << " ms, query " << queried
            << " ms, write " << written << " ms, query and write " << queried + written << " ms\n";
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-export", [&] { return run(argc, argv); });
}
