// pelora-schedulebench [--rules N] [--runs N] [--cpu]
//   Times what the start-up adds for repeating entries on a starter book holding N
//   rules (1000 by default) of every frequency, a fifth of them bill reminders and a
//   fifth asking first: the check when nothing is due (every start but the first of a
//   day that has something), the check when every rule has one occurrence due (it
//   books the entries, one commit), and the reminders the desktop reads.
#include "bench_timing.h"
#include "schedule/schedule_book.h"
#include "starter/starter_database.h"
#include "store/connection.h"
#include "store/schedule_schema.h"
#include "store/tool_main.h"
#include "store/transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

const QString Password = u"bench-password"_s;

qint64 firstCategory(store::Connection &db)
{
    store::PreparedStatement s(db, u"select min(id) from s_fenlei where f_id <> 0"_s, {});
    return s.step() ? s.value(0).toLongLong() : 1;
}

// N rules whose next occurrence falls on `next` (or after it for the reminders' days ahead).
void addRules(store::Connection &db, int count, const QDate &next)
{
    const qint64 category = firstCategory(db);
    store::Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        schedule::Rule rule;
        rule.categoryId = category;
        rule.memberId = 1;
        rule.accountId = 1;
        rule.amount = store::Money::fromUnits((100 + i) * store::Money::Scale);
        rule.note = u"规则 %1"_s.arg(i);
        rule.start = next;
        switch (i % 4) {
        case 0:
            rule.unit = schedule::Unit::Day;
            break;
        case 1:
            rule.unit = schedule::Unit::Week;
            rule.day = next.dayOfWeek();
            break;
        case 2:
            rule.unit = schedule::Unit::Month;
            rule.day = next.day();
            break;
        default:
            rule.unit = schedule::Unit::Year;
            rule.month = next.month();
            rule.day = next.day();
            break;
        }
        rule.remindOnly = i % 5 == 3;
        rule.daysAhead = rule.remindOnly ? 3 : 0;
        rule.confirm = i % 5 == 4;
        schedule::addRule(db, rule);
    }
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return store::runTool("pelora-schedulebench", [&] {
        QCommandLineParser parser;
        parser.addHelpOption();
        const QCommandLineOption rulesOption(u"rules"_s, u"rules in the book"_s, u"N"_s, u"1000"_s);
        const QCommandLineOption runsOption(u"runs"_s, u"timed runs"_s, u"N"_s, u"9"_s);
        const QCommandLineOption cpuOption(u"cpu"_s, u"time the processor, not the wall"_s);
        parser.addOptions({rulesOption, runsOption, cpuOption});
        parser.process(app);
        const int rules = std::max(1, parser.value(rulesOption).toInt());
        const int runs = std::max(1, parser.value(runsOption).toInt());
        bench::Stopwatch::useProcessorTime(parser.isSet(cpuOption));

        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(u"fmy.dll"_s);
        starter::createStarterDatabase(path, Password);
        auto db = store::Connection::open(path, Password);
        const QDate today(2024, 5, 15);

        std::vector<double> idle, due, reminders;
        int booked = 0;
        for (int run = 0; run < runs; ++run) {
            store::clearScheduleTables(*db);
            db->exec(u"delete from s_shouru"_s);
            addRules(*db, rules, today.addDays(1));
            {
                const bench::Stopwatch watch;
                schedule::checkDue(*db, today);
                idle.push_back(watch.ms());
            }
            {
                const bench::Stopwatch watch;
                schedule::dueReminders(*db, today);
                reminders.push_back(watch.ms());
            }
            {
                const bench::Stopwatch watch;
                booked = schedule::checkDue(*db, today.addDays(1)).booked;
                due.push_back(watch.ms());
            }
        }
        std::printf("%d rules, median of %d runs (%s):\n", rules, runs,
                    bench::Stopwatch::usesProcessorTime() ? "processor time" : "wall clock");
        std::printf("  check at start, nothing due:        %8.2f ms\n", bench::median(idle));
        std::printf("  desktop's reminders (a fifth due):  %8.2f ms\n", bench::median(reminders));
        std::printf("  check at start, one of each due:    %8.2f ms (%d entries booked)\n",
                    bench::median(due), booked);
        return 0;
    });
}
