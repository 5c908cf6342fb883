// pelora-printbench [ENTRIES] [PREVIEW_ROWS]
// pelora-printbench show DBFILE FROM TO [SECONDS]
//     Shows the page on a database file with the entries of FROM..TO listed and the
//     print preview open, for SECONDS (default 20), for a screenshot from outside.
// Makes a benchmark database of ENTRIES entries (default 300 000) in a temporary
// folder, then times:
//  - the query and the worksheet export (expenditure) of the longest list a worksheet holds, and
//    the query of 100 000 rows;
//  - the print and export page opening its print preview on PREVIEW_ROWS income rows
//    (default 1 000), from the click on "打印" until the pages are laid out.
#include "bench_data.h"

#include "printing/biff_writer.h"
#include "printing/entry_sheet.h"
#include "printing/print_export_page.h"
#include "store/app_settings.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/tool_main.h"
#include "widgets/appearance.h"
#include "widgets/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <ctime>

namespace {

QTextStream out(stdout);
const QString Password = QStringLiteral("bench");
// Most generated entries are expenditure: the long lists come from that class.
constexpr store::EntryClass Exported = store::EntryClass::Expenditure;

// The last day of the first `rows` income entries, so that a range from the first
// entry to it lists about that many rows.
QDate dayOfRow(store::Connection &db, const QDate &first, const QDate &last, int rows,
               store::EntryClass entryClass = store::EntryClass::Income)
{
    store::Query q(db);
    q.open(printing::entryStatement({first, last, entryClass, printing::AllMembers}));
    if (q.isEmpty())
        return last;
    q.setCurrentRow(qMin(rows, q.recordCount()) - 1);
    return q.field(0).asDate();
}

void timeExport(store::Connection &db, const bench::BenchData &data, const QString &dir)
{
    for (const int wanted : {100000, printing::MaxSheetRows}) {
        // The day before the day of row `wanted + 1`: at most `wanted` rows.
        QDate to = dayOfRow(db, data.firstDay, data.lastDay, wanted + 1, Exported);
        if (wanted == printing::MaxSheetRows)
            to = to.addDays(-1);
        QElapsedTimer clock;
        clock.start();
        const std::clock_t started = std::clock();
        store::Query q(db);
        q.open(printing::entryStatement({data.firstDay, to, Exported, printing::AllMembers}));
        const qint64 queried = clock.restart();
        const double queriedCpu = double(std::clock() - started) * 1000 / CLOCKS_PER_SEC;
        // Past the sheet's rows the export refuses; time the writer alone up to there.
        const int rows = q.recordCount();
        QString written = QStringLiteral("refused (too many rows for a worksheet)");
        if (rows <= printing::MaxSheetRows) {
            // The best of three: the machine is shared.
            const QString path = dir + QStringLiteral("/bench.xls");
            qint64 best = -1;
            double cpu = -1;
            for (int run = 0; run < 3; ++run) {
                clock.restart();
                const std::clock_t runStart = std::clock();
                printing::exportEntries(q, path);
                const double used = double(std::clock() - runStart) * 1000 / CLOCKS_PER_SEC;
                best = best < 0 ? clock.elapsed() : qMin(best, clock.elapsed());
                cpu = cpu < 0 ? used : qMin(cpu, used);
            }
            written = QStringLiteral("%1 ms (best of 3; %4 ms of processor time), %2 bytes, "
                                     "%3 us a row")
                          .arg(best)
                          .arg(QFileInfo(path).size())
                          .arg(double(best) * 1000 / qMax(1, rows), 0, 'f', 2)
                          .arg(cpu, 0, 'f', 0);
        }
        out << "export: " << rows << " rows, query " << queried << " ms (" << queriedCpu
            << " ms of processor time), write " << written << '\n';
    }
}

void timePreview(store::Connection &db, const bench::BenchData &data, int rows)
{
    widgets::ScriptedMessageService messages;
    store::FixedClock clock(QDateTime(data.lastDay, QTime(12, 0)));
    printing::PrintExportPage page({db, messages, clock});
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker14"))->setDate(data.firstDay);
    page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker13"))
        ->setDate(dayOfRow(db, data.firstDay, data.lastDay, rows));
    page.findChild<QPushButton *>(QStringLiteral("Button58"))->click();
    const int listed = page.findChild<store::Query *>(QStringLiteral("ADOQuery35"))->recordCount();

    QElapsedTimer timer;
    timer.start();
    const std::clock_t started = std::clock();
    page.findChild<QPushButton *>(QStringLiteral("Button59"))->click();
    QApplication::processEvents();
    const qint64 opened = timer.elapsed();
    const double cpu = double(std::clock() - started) * 1000 / CLOCKS_PER_SEC;
    auto *window = page.findChild<QPrintPreviewDialog *>();
    auto *preview = window ? window->findChild<QPrintPreviewWidget *>() : nullptr;
    out << "preview: " << listed << " rows, " << (preview ? preview->pageCount() : -1)
        << " pages, open " << opened << " ms (" << cpu << " ms of processor time)"
        << (messages.isEmpty() ? QString()
                               : QStringLiteral(", message: ") + messages.texts().join(u'|'))
        << '\n';
    if (window)
        window->close();
}

} // namespace

int show(const QStringList &args)
{
    const auto settings = store::AppSettings::load(store::AppSettings::defaultPath());
    auto db = store::Connection::open(args[2], settings.databasePassword);
    widgets::BoxMessageService messages;
    store::SystemClock clock;
    printing::PrintExportPage page({*db, messages, clock});
    page.resize(773, 486);
    page.move(0, 0);
    page.show();
    page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker14"))
        ->setDate(QDate::fromString(args[3], QStringLiteral("yyyy-MM-dd")));
    page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker13"))
        ->setDate(QDate::fromString(args[4], QStringLiteral("yyyy-MM-dd")));
    page.findChild<QPushButton *>(QStringLiteral("Button58"))->click();
    QTimer::singleShot(3000, &page, [&page] {
        page.findChild<QPushButton *>(QStringLiteral("Button59"))->click();
        if (auto *window = page.findChild<QPrintPreviewDialog *>()) {
            window->move(300, 60);
            window->resize(960, 720);
            // The last page, where the footer row is.
            if (auto *preview = window->findChild<QPrintPreviewWidget *>()) {
                preview->setCurrentPage(preview->pageCount());
                preview->setZoomFactor(1.2);
            }
        }
    });
    QTimer::singleShot((args.size() > 5 ? args[5].toInt() : 20) * 1000, qApp,
                       &QCoreApplication::quit);
    return QApplication::exec();
}

namespace {

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QStringLiteral("show")) {
        widgets::applyAppearance(app);
        return show(args);
    }
    const qint64 entries = args.size() > 1 ? args[1].toLongLong() : 300000;
    const int previewRows = args.size() > 2 ? args[2].toInt() : 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fmy.dll"));
    QElapsedTimer timer;
    timer.start();
    const bench::BenchData data = bench::createBenchmarkDatabase(path, Password, entries);
    out << "database: " << data.entries << " entries, " << timer.elapsed() << " ms\n";
    auto db = store::Connection::open(path, Password);
    timeExport(*db, data, dir.path());
    timePreview(*db, data, previewRows);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-printbench", [&] { return run(argc, argv); });
}
