// pelora-cal FROM [TO]: the Chinese-calendar texts of every day from FROM to TO, one
// tab-separated line a day. pelora-cal --bench: timings of the calendar computations.
#include "bench.h"
#include "calendar/chinese_day_texts.h"
#include "store/tool_main.h"

#include <QApplication>
#include <QDate>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fputs("usage: pelora-cal FROM [TO]   (dates as yyyy-MM-dd)\n"
               "       pelora-cal --bench\n",
               stderr);
    return 2;
}

QDate parseDate(const QString &text)
{
    return QDate::fromString(text, u"yyyy-MM-dd"_s);
}

int run(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--bench") == 0) {
        // The month view is measured too, so widgets are needed; no screen is.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runBenchmarks();
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2)
        return usage();
    const QDate from = parseDate(args.at(0));
    const QDate to = args.size() == 2 ? parseDate(args.at(1)) : from;
    if (!from.isValid() || !to.isValid()) {
        std::fputs("pelora-cal: not a date (yyyy-MM-dd)\n", stderr);
        return 2;
    }

    QTextStream out(stdout);
    out << "gdate\tcnYear\tcnMonth\tcnDay\tcnYearGanZhi\tcnMonthGanZhi\tcnDayGanZhi\t"
           "cnYearAnimal\tcnYearNumber\tcnSolarTerm\tcnHoliday\tHoliday\tConstellation\n";
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        // A fresh object for every day, so that nothing is carried over.
        calendar::ChineseDayTexts cal;
        cal.setDate(d);
        const QStringList fields = {d.toString(u"yyyy-MM-dd"_s),
                                    cal.lunarYear(),
                                    cal.lunarMonth(),
                                    cal.lunarDay(),
                                    cal.yearStemBranch(),
                                    cal.monthStemBranch(),
                                    cal.dayStemBranch(),
                                    cal.yearAnimal(),
                                    cal.eraYear(),
                                    cal.solarTerm(),
                                    cal.lunarHoliday(),
                                    cal.solarHoliday(),
                                    cal.starSign()};
        out << fields.join(u'\t') << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return store::runTool("pelora-cal", [&] { return run(argc, argv); });
}
