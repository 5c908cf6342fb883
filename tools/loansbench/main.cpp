// pelora-loansbench [--db FILE] [--entries N] [--loans N] [--runs N] [--cpu]
//   Times the loan registers on a benchmark database (made when FILE is missing, its
//   loans topped up to N): the lists of the bar's queries, and a save with the
//   refresh of the outstanding amounts.
// pelora-loansbench --show S|Z [--seconds N] [--shot FILE.png] [--open filter|lookup]
//   Shows one register with a few loans in a 773 x 486 window, as the main window
//   hosts it; with --open, the filter list or the account drop-down is opened.
#include "bench_data.h"
#include "bench_timing.h"
#include "loans/loan_register.h"
#include "starter/starter_database.h"
#include "store/class_letter.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/tool_main.h"
#include "store/transaction.h"
#include "widgets/appearance.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"
#include "widgets/query_model.h"
#include "widgets/skin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QCompleter>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The same password serves the benchmark book and the sample book of show().
const QString Password = u"bench-password"_s;

// Unlike a bare findChild, a missing control prints its name and ends the program with status 2,
// so a renamed control stops the benchmark at once.
template<typename T> T *child(QWidget *page, const QString &name)
{
    auto *w = page->findChild<T *>(name);
    if (!w) {
        std::fprintf(stderr, "no control %s\n", qPrintable(name));
        std::exit(2);
    }
    return w;
}

using store::LoanClass;

// Borrowed gives the borrowed register. Every other class gives the lent register.
std::unique_ptr<loans::LoanRegister> makePage(LoanClass cls, const widgets::PageContext &context)
{
    if (cls == LoanClass::Borrowed)
        return std::make_unique<loans::BorrowedRegister>(context);
    return std::make_unique<loans::LentRegister>(context);
}

// Loans of both classes spread over the ten years before `last`: a third settled,
// a third partly repaid.
void addLoans(store::Connection &db, int count, const QDate &last)
{
    // The fixed seed makes the sequence of added loans the same from run to run.
    QRandomGenerator rng(20120305);
    const QStringList names = {u"张伟"_s, u"王芳"_s, u"李娜"_s, u"刘洋"_s, u"陈静"_s, u"老同学"_s};
    // All the inserts go into one transaction, committed after the loop.
    store::Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        // Loans fall 0 to 3649 days before `last`.
        const QDate day = last.addDays(-rng.bounded(3650));
        // bounded(200) is 0 to 199, so amounts run from 100 to 20000 in steps of 100.
        const double amount = 100.0 * (1 + rng.bounded(200));
        const int kind = rng.bounded(3);
        // Kind 0 is settled, kind 1 is unpaid and kind 2 is half repaid. For example, 3000 of kind
        // 2 has 1500 repaid and 1500 outstanding in j_yuMoney.
        const double repaid = kind == 0 ? amount : kind == 1 ? 0 : amount / 2;
        // Odd i is Borrowed and even i is Lent. The account z_id is 1 to 3, the due date is 90
        // days after the loan, and the two names are drawn independently.
        db.exec(u"insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney,"
                u"j_shoudate,j_jiege,j_jiekuanren,j_other) values "
                u"(:c,:d,:z,:a,:r,:y,:s,:g,:k,:o)"_s,
                {{u"c"_s, store::letter(i % 2 ? LoanClass::Borrowed : LoanClass::Lent)},
                 {u"d"_s, day},
                 {u"z"_s, 1 + rng.bounded(3)},
                 {u"a"_s, amount},
                 {u"r"_s, repaid},
                 {u"y"_s, amount - repaid},
                 {u"s"_s, day.addDays(90)},
                 {u"g"_s, names[rng.bounded(int(names.size()))]},
                 {u"k"_s, names[rng.bounded(int(names.size()))]},
                 {u"o"_s, u"周转"_s}});
    }
    transaction.commit();
}

int timing(const QString &file, qint64 entries, int loanTarget, int runs)
{
    // The book, the topped-up loans and the query ranges all use this one day.
    const QDate today = QDate::currentDate();
    if (!QFileInfo::exists(file)) {
        bench::Stopwatch made;
        bench::createBenchmarkDatabase(file, Password, entries, today);
        std::printf("made %s in %.1f s\n", qPrintable(file), made.ms() / 1000);
    }
    auto db = store::Connection::open(file, Password);
    {
        // Loans are only ever added, never removed: 15000 in the book with a target of 20000 adds
        // 5000. A book already above the target is left as it is. The second count prints the
        // total.
        store::Query count(*db);
        count.open({u"select count(*) from s_jie"_s, {}});
        const int have = count.value(0, 0).toInt();
        if (have < loanTarget)
            addLoans(*db, loanTarget - have, today);
        count.open({u"select count(*) from s_jie"_s, {}});
        std::printf("%d loans\n", count.value(0, 0).toInt());
    }
    store::SystemClock clock;
    widgets::ScriptedMessageService messages;
    // The questions that saving asks are answered yes, so the timed clicks never block.
    messages.setDefaultAnswer(true);
    const widgets::PageContext context {*db, messages, clock};

    for (LoanClass cls : {LoanClass::Borrowed, LoanClass::Lent}) {
        // The class letter prefixes each output line.
        const char letter = store::letterChar(cls).toLatin1();
        auto page = makePage(cls, context);
        // The page is given the size the main window gives it.
        page->resize(773, 486);
        page->show();
        // qWait keeps handling events for 100 ms, so the page's first list loads before any
        // timing.
        QTest::qWait(100); // the first list
        auto *grid = child<widgets::DataGrid>(page.get(), u"DBGridEh6"_s);
        auto *filter = child<QComboBox>(page.get(), u"ComboBox1"_s);
        auto *from = child<QDateEdit>(page.get(), u"DateTimePicker3"_s);
        auto *query = child<QPushButton>(page.get(), u"Button41"_s);
        auto *save = child<QPushButton>(page.get(), u"Button37"_s);

        // Each list is a start date and a filter index. Index 0 is 全部, 1 is 未还清 and 2 is 已还清, as
        // the labels say.
        const struct
        {
            const char *what;
            QDate from;
            int filter;
        } lists[] = {{"this month, 全部", QDate(today.year(), today.month(), 1), 0},
                     {"ten years, 全部", today.addYears(-10), 0},
                     {"ten years, 未还清", today.addYears(-10), 1},
                     {"ten years, 已还清", today.addYears(-10), 2}};
        for (const auto &l : lists) {
            from->setDate(l.from);
            filter->setCurrentIndex(l.filter);
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                bench::Stopwatch t;
                // The click on Button41 and the events it leaves are timed together.
                query->click();
                QApplication::processEvents();
                times.push_back(t.ms());
            }
            // The row count is that of the grid after the last run.
            std::printf("%c 查询 %-18s %6d rows  %7.1f ms\n", letter, l.what,
                        grid->query()->recordCount(), bench::median(times));
        }

        // One repayment changed and saved, with the refresh of every outstanding amount.
        filter->setCurrentIndex(0);
        // The range starts on the first day of the previous month, so this month's and last
        // month's loans are listed, with the filter back on all.
        from->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
        query->click();
        store::Query &rows = *grid->query();
        // With no loan in that range, the save timing is skipped for this class and the loop goes
        // on to the next class.
        if (rows.isEmpty()) {
            std::printf("%c no loan to save\n", letter);
            continue;
        }
        const int repaid = rows.fieldIndex(u"已还金额"_s);
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            // The first row's repaid amount alternates between 10 and 20, so every save has a
            // change to write.
            rows.setValue(0, repaid, double(i % 2 ? 10 : 20));
            bench::Stopwatch t;
            // The figure covers the save with its refresh of outstanding amounts. The next loop
            // times the refresh statement on its own.
            save->click();
            QApplication::processEvents();
            times.push_back(t.ms());
        }
        std::printf("%c 保存 one row + refresh         %7.1f ms\n", letter, bench::median(times));
        times.clear();
        for (int i = 0; i < runs; ++i) {
            bench::Stopwatch t;
            db->exec(loans::sql::refreshOutstanding());
            times.push_back(t.ms());
        }
        std::printf("%c the refresh alone              %7.1f ms\n", letter, bench::median(times));
    }
    // Questions are expected, since they are answered yes. The texts are printed only when some
    // message of another kind appeared.
    if (messages.texts().size()
        != messages.texts(widgets::ScriptedMessageService::Kind::Question).size())
        std::printf("messages: %s\n", qPrintable(messages.texts().join(u" | "_s)));
    return 0;
}

void addSamples(store::Connection &db, const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    // Each sample's day counts from the first of the month and is capped at today: on the 2nd, an
    // offset of 4 lands on today, so no loan lies in the future.
    const struct
    {
        LoanClass cls;
        int day;
        int account;
        double amount;
        double repaid;
        const char16_t *party;
        const char16_t *borrower;
        const char16_t *note;
    } samples[] = {
        {LoanClass::Borrowed, 0, 1, 5000, 2000, u"王芳", u"张伟", u"装修周转"},
        {LoanClass::Borrowed, 2, 2, 12000, 0, u"建设银行", u"张伟", u"消费贷，按月还"},
        {LoanClass::Borrowed, 4, 1, 800, 800, u"李娜", u"刘洋", u""},
        {LoanClass::Lent, 1, 3, 3000, 1000, u"老同学陈静", u"陈静", u"买车"},
        {LoanClass::Lent, 3, 1, 200, 0, u"刘洋", u"刘洋", u"午饭"},
        {LoanClass::Lent, 5, 2, 150000, 50000, u"弟弟", u"张强", u"首付"},
    };
    for (const auto &s : samples) {
        const QDate day = std::min(first.addDays(s.day), today);
        // The due date is six months after the loan day.
        db.exec(u"insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney,"
                u"j_shoudate,j_jiege,j_jiekuanren,j_other) values "
                u"(:c,:d,:z,:a,:r,:y,:s,:g,:k,:o)"_s,
                {{u"c"_s, store::letter(s.cls)},
                 {u"d"_s, day},
                 {u"z"_s, s.account},
                 {u"a"_s, s.amount},
                 {u"r"_s, s.repaid},
                 {u"y"_s, s.amount - s.repaid},
                 {u"s"_s, day.addMonths(6)},
                 {u"g"_s, QString::fromUtf16(s.party)},
                 {u"k"_s, QString::fromUtf16(s.borrower)},
                 {u"o"_s, QString::fromUtf16(s.note)}});
    }
}

int show(QApplication &app, LoanClass cls, int seconds, const QString &shot, const QString &open)
{
    // The temporary directory, and the sample book in it, is removed when show() returns.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"fmy.dll"_s);
    starter::createStarterDatabase(path, Password);
    auto db = store::Connection::open(path, Password);
    store::SystemClock clock;
    addSamples(*db, clock.today());
    widgets::ScriptedMessageService quiet;
    widgets::loadSkin(app, quiet);
    widgets::BoxMessageService messages;

    QWidget window;
    window.setWindowTitle(u"Pelora家庭记账本"_s);
    // The window has the size the main window gives a register, and its page fills it.
    window.setFixedSize(773, 486);
    // The page gets a parent but stays owned by the unique_ptr. It is destroyed before the window,
    // which was declared first.
    auto page = makePage(cls, {*db, messages, clock});
    page->setParent(&window);
    page->setGeometry(0, 0, 773, 486);
    window.move(40, 40);
    window.show();
    // The 300 ms delay lets the register show and fill its grid before a box is opened as a user
    // would.
    QTimer::singleShot(300, &window, [&] {
        if (open == u"filter") {
            child<QComboBox>(page.get(), u"ComboBox1"_s)->showPopup();
        } else if (open == u"lookup") {
            auto *grid = child<widgets::DataGrid>(page.get(), u"DBGridEh6"_s);
            auto *model = grid->queryModel();
            const QModelIndex index = model->index(0, model->columnOf(u"账户"_s));
            grid->setFocus();
            grid->setCurrentIndex(index);
            grid->edit(index);
            if (auto *combo = qobject_cast<QComboBox *>(grid->indexWidget(index)))
                combo->showPopup();
        } else if (open == u"typing") {
            auto *grid = child<widgets::DataGrid>(page.get(), u"DBGridEh6"_s);
            auto *model = grid->queryModel();
            const QModelIndex index = model->index(1, model->columnOf(u"账户"_s));
            grid->setFocus();
            grid->setCurrentIndex(index);
            grid->edit(index);
            if (auto *combo = qobject_cast<QComboBox *>(grid->indexWidget(index))) {
                combo->lineEdit()->clear();
                // As an input method hands over a typed character.
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, u"支"_s);
                QApplication::sendEvent(combo->lineEdit(), &key);
            }
        }
    });
    if (!shot.isEmpty()) {
        // The grab at 1200 ms comes after the 300 ms opening. Grabbing window 0 takes the whole
        // primary screen, so lists drawn outside the window show too.
        QTimer::singleShot(1200, &window, [&] {
            // The whole screen, so that open lists show too.
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            std::printf("saved %s\n", qPrintable(shot));
        });
    }
    // With --seconds under 2, quit comes before the 1200 ms screenshot.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    widgets::applyAppearance(app);
    QCommandLineParser p;
    p.setApplicationDescription(u"Times and shows the loan registers."_s);
    p.addHelpOption();
    const QCommandLineOption dbOption(u"db"_s, u"Benchmark database file."_s, u"file"_s,
                                      u"loans-bench.dll"_s);
    const QCommandLineOption entriesOption(u"entries"_s, u"Entries of a new database."_s, u"n"_s,
                                           u"100000"_s);
    const QCommandLineOption loansOption(u"loans"_s, u"Loans in the database."_s, u"n"_s,
                                         u"20000"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"Timed runs (median)."_s, u"n"_s, u"9"_s);
    const QCommandLineOption cpuOption(u"cpu"_s, u"Measure this thread's processor time."_s);
    const QCommandLineOption showOption(u"show"_s, u"Show the register S or Z."_s, u"class"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"How long to show."_s, u"n"_s, u"3"_s);
    const QCommandLineOption shotOption(u"shot"_s, u"Save the screen as PNG."_s, u"file"_s);
    const QCommandLineOption openOption(u"open"_s, u"With --show: filter, lookup or typing."_s,
                                        u"list"_s);
    p.addOptions({dbOption, entriesOption, loansOption, runsOption, cpuOption, showOption,
                  secondsOption, shotOption, openOption});
    p.process(app);
    bench::Stopwatch::useProcessorTime(p.isSet(cpuOption));
    if (p.isSet(showOption)) {
        const QString cls = p.value(showOption).toUpper();
        // Only "Z", in any case, shows the lent register. "s", "S" or anything else shows the
        // borrowed one.
        return show(app, cls == u"Z" ? LoanClass::Lent : LoanClass::Borrowed,
                    p.value(secondsOption).toInt(), p.value(shotOption), p.value(openOption));
    }
    // The numbers are passed as parsed: a value that is not a number gives 0 through toInt.
    return timing(p.value(dbOption), p.value(entriesOption).toLongLong(),
                  p.value(loansOption).toInt(), p.value(runsOption).toInt());
}

} // namespace

int main(int argc, char **argv)
{
    // run() is passed to runTool under the tool's name, and its return value is the exit code.
    return store::runTool("pelora-loansbench", [&] { return run(argc, argv); });
}
