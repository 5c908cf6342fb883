// pelora-importbench [--entries N] [--rows N] [--dir DIR]
// Times the bill import on a benchmark database: reading and previewing a bill of
// `rows` trades, then booking it (with the account totals rebuild). The database of
// `entries` entries is made in DIR (kept and reused); the bill is made fresh.
#include "bench_data.h"
#include "billimport/bill_reader.h"
#include "billimport/import_model.h"
#include "billimport/import_plan.h"
#include "billimport/importer.h"
#include "store/connection.h"
#include "store/tool_main.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// A WeChat-style bill of `rows` trades, UTF-8 with a byte-order mark.
void writeBill(const QString &path, int rows)
{
    // The bill is rewritten on each run: Truncate empties a bill left by an earlier run, and a
    // file that cannot be opened ends the program through qFatal.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the bill");
    QTextStream out(&file);
    // The byte-order mark comes first, ahead of the three header lines: a title line, a separator
    // line and the eleven column names.
    out << "\xEF\xBB\xBF";
    out << u"微信支付账单明细,,,,,,,,\n----------------------微信支付账单明细列表------------------"
           u"--\n"
           u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n"_s;
    const QStringList shops {u"全家便利店"_s, u"美团"_s, u"菜市场王阿姨"_s, u"拼多多"_s,
                             u"滴滴出行"_s};
    // The fixed seed gives the same amounts on every run with the same row count, so timings from
    // one run to the next work on equal bills.
    QRandomGenerator random(42);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    // Trades are ten minutes apart from the start time: row 6 falls one hour after row 0.
    for (int i = 0; i < rows; ++i) {
        // Every tenth row (0, 10, 20, …) is income, with the status 已存入零钱. All other rows are
        // spending.
        const bool income = i % 10 == 0;
        // The goods field is quoted because it holds a comma. The whole part of the amount is
        // bounded(1, 50000) / 100 in integer division, so 0 to 499, and the fraction is 10 to 98.
        // For example, 12345 and 57 give ¥123.57. Adding i to 1000000000 gives each row its own
        // trade number.
        out << start.addSecs(qint64(i) * 600).toString(u"yyyy-MM-dd HH:mm:ss"_s) << u",商户消费,"_s
            << shops[i % shops.size()] << u",\"饭团,咖啡\","_s << (income ? u"收入"_s : u"支出"_s)
            << u",¥"_s << random.bounded(1, 50000) / 100 << u'.' << random.bounded(10, 99)
            << u",零钱,"_s << (income ? u"已存入零钱"_s : u"支付成功"_s) << u",42"_s
            << QString::number(1000000000LL + i) << u"\t,/,/\n"_s;
    }
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption entriesOption(u"entries"_s, u"Entries in the database."_s, u"n"_s,
                                           u"1000000"_s);
    const QCommandLineOption rowsOption(u"rows"_s, u"Trades in the bill."_s, u"n"_s, u"10000"_s);
    const QCommandLineOption dirOption(u"dir"_s, u"Where the database is kept."_s, u"dir"_s,
                                       QDir::tempPath());
    parser.addOptions({entriesOption, rowsOption, dirOption});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    const qint64 entries = parser.value(entriesOption).toLongLong();
    const QString dir = parser.value(dirOption);
    // The entry count is part of the name, so books of different sizes sit side by side and each
    // one is made only once.
    const QString master = QDir(dir).filePath(u"importbench-%1.dll"_s.arg(entries));
    const QString password = u"bench"_s;
    if (!QFileInfo::exists(master)) {
        out << "making " << master << Qt::endl;
        bench::createBenchmarkDatabase(master, password, entries);
    }
    // Each run books into a copy, so the master stays as made.
    const QString work = QDir(dir).filePath(u"importbench-work.dll"_s);
    // QFile::copy does not overwrite a file that exists, so the copy from the last run is removed
    // first.
    QFile::remove(work);
    QFile::copy(master, work);
    const QString bill = QDir(dir).filePath(u"importbench-bill.csv"_s);
    writeBill(bill, parser.value(rowsOption).toInt());

    auto db = store::Connection::open(work, password);
    QElapsedTimer timer;
    timer.start();
    const billimport::Bill read = billimport::readBill(bill);
    const qint64 readMs = timer.elapsed();
    billimport::BookContext books(*db);
    auto rows = billimport::planRows(read, books, billimport::firstChoices(books));
    billimport::ImportModel model;
    model.setRows(&books, rows);
    // The timer is not restarted after reading, so this figure is read plus preview, as the output
    // line says.
    const qint64 previewMs = timer.elapsed();
    // Restarting here makes bookMs cover the booking alone.
    timer.restart();
    const auto result = billimport::bookRows(*db, read.source, rows, books);
    const qint64 bookMs = timer.elapsed();
    out << read.records.size() << " trades; read " << readMs << " ms, read + preview " << previewMs
        << " ms; booked " << result.booked() << " in " << bookMs << " ms (with the totals rebuild)"
        << Qt::endl;
    // The connection is closed before its file is removed.
    db.reset();
    QFile::remove(work);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-importbench", [&] { return run(argc, argv); });
}
