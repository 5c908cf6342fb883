// The desktop page, driven through its controls on a starter database, and what it
// sends, from its statement builders, on the shared data set.
#include "../store/page_statements.h"
#include "reports/desktop_page.h"
#include "reports/desktop_statements.h"

#include "hosted_page.h"
#include "store/class_letter.h"
#include "store/query.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using store::EntryClass;
using widgets::ScriptedMessageService;

namespace {

// Runs the desktop page on each engine; every test opens it on the starter database and reads its
// labels, charts and the stored signature back through the helpers below.
class Desktop : public testsupport::OnBothEngines<testsupport::HostedPage<reports::DesktopPage>>
{
protected:
    // Binds the connection of the base fixture's database; the base is constructed first, so the
    // reference is valid here.
    Desktop() : db(database.db()) { }

    // A second-level category of the class, by position among its siblings.
    int category(EntryClass entryClass, int nth)
    {
        // Picks the nth id in ascending order among the categories whose f_class matches the class
        // letter; nth must be below their count.
        store::Query q(db);
        q.setSql(QStringLiteral("select id from v_fenlei where f_class=:c order by id"));
        q.setParameter(QStringLiteral("c"), store::letter(entryClass));
        q.open();
        q.setCurrentRow(nth);
        return int(q.field(0).asInteger());
    }

    // Looks up a category's stored name, so that expected bars use the name the starter database
    // holds.
    QString categoryName(int id)
    {
        store::Query q(db);
        q.setSql(QStringLiteral("select f_name from s_fenlei where id=:id"));
        q.setParameter(QStringLiteral("id"), id);
        q.open();
        return q.field(0).asString();
    }

    void entry(int categoryId, double amount, const QDate &day)
    {
        // Every row gets f_class 'X', whatever its category, so the figures the tests expect
        // depend only on the category's class.
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (:c,:a,1,1,:d,'X')"),
                {{QStringLiteral("c"), categoryId},
                 {QStringLiteral("a"), amount},
                 {QStringLiteral("d"), day}});
    }

    // Sets the clock before opening, so the month figures are taken relative to today; the default
    // is 15 June 2026.
    reports::DesktopPage &open(const QDate &today = QDate(2026, 6, 15))
    {
        clock.set(QDateTime(today, QTime(9, 30)));
        return HostedPage::open();
    }

    using Texts = std::vector<std::string>;
    // Reads labels La<first> to La<last>, both ends included, as std::string so that gtest prints
    // a mismatch readably.
    Texts figures(int first, int last)
    {
        Texts out;
        for (int i = first; i <= last; ++i)
            out.push_back(control<QLabel>(QStringLiteral("La%1").arg(i).toLatin1().constData())
                              ->text()
                              .toStdString());
        return out;
    }

    // A null signature reads as "<null>", so a stored empty text can be told apart from a missing
    // one.
    QString storedSignature()
    {
        store::Query q(db);
        q.setSql(QStringLiteral("select daytxt from sys_sys where id=1"));
        q.open();
        return q.field(0).isNull() ? QStringLiteral("<null>") : q.field(0).asString();
    }

    // One bar as drawn: its axis label, its value and the colour of its set's brush; the defaulted
    // == compares all three.
    struct Bar
    {
        QString label;
        double value;
        QColor color;
        bool operator==(const Bar &) const = default;
    };
    // Failure output prints only label and value, so a wrong colour shows as two equal-looking
    // lists.
    friend void PrintTo(const Bar &b, std::ostream *os)
    {
        *os << b.label.toStdString() << '=' << b.value;
    }

    // Returns no bars when the chart has no series, when the first one is not a bar series, when
    // there is no vertical category axis, or when the series has other than exactly one bar set.
    std::vector<Bar> bars(const char *chartName)
    {
        std::vector<Bar> out;
        QChart *chart = control<QChartView>(chartName)->chart();
        if (chart->series().isEmpty())
            return out;
        auto *series = qobject_cast<QAbstractBarSeries *>(chart->series().first());
        auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
        if (!series || !axis || series->barSets().size() != 1)
            return out;
        // Top to bottom: the category axis runs upwards.
        const QBarSet *set = series->barSets().first();
        // Walks the set from its last index down, so the list starts with the bar drawn at the
        // top.
        for (int i = set->count() - 1; i >= 0; --i)
            out.push_back({axis->at(i), set->at(i), set->brush().color()});
        return out;
    }

    store::Connection &db;
};

// Balances, money lent and borrowed as the accounts hold them after a rebuild.
struct AccountCase
{
    // Names the case in SCOPED_TRACE output.
    const char *name;
    // One triple per account id 1 to 3, in id order.
    std::vector<std::array<double, 3>> accounts; // z_yue, z_jiechu, z_jieru
    // Expected label texts, as displayed.
    std::vector<std::string> figures;            // La1 .. La5
};

// Each case overwrites the three accounts and reopens the page. In the household case the balances
// give 3000+1500+500 = 5000, lent is 800, 5000+800 = 5800, borrowed is 300, and 5800-300 = 5500.
// The cents case checks that 0.1+0.2 shows as 0.3, not as a binary rounding remainder.
TEST_P(Desktop, AccountFigures)
{
    // The figures on each line read La1 to La5 in order.
    const AccountCase cases[] = {
        {"household example",
         {{3000, 800, 0}, {1500, 0, 300}, {500, 0, 0}},
         {"5000", "800", "5800", "300", "5500"}},
        {"cents add up exactly",
         {{0.1, 0.05, 0}, {0.2, 0, 0.15}, {0, 0, 0}},
         {"0.3", "0.05", "0.35", "0.15", "0.2"}},
        {"debts larger than assets",
         {{-20, 0, 100}, {0, 0, 0}, {0, 0, 0}},
         {"-20", "0", "-20", "100", "-120"}},
    };
    // Cases run in turn on the same book; each one rewrites all three accounts, so no case depends
    // on the one before.
    for (const AccountCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int id = 1; id <= 3; ++id) {
            const auto &a = c.accounts[size_t(id - 1)];
            db.exec(
                QStringLiteral("update z_zhanghu set z_yue=:y,z_jiechu=:c,z_jieru=:r where id=:id"),
                {{QStringLiteral("y"), a[0]},
                 {QStringLiteral("c"), a[1]},
                 {QStringLiteral("r"), a[2]},
                 {QStringLiteral("id"), id}});
        }
        // Reopening refills the figures from the accounts just written.
        open();
        EXPECT_EQ(figures(1, 5), c.figures);
    }
    // Checked once after all cases: no case may raise any message.
    EXPECT_TRUE(messages.isEmpty());
}

// An empty account table must still fill all five labels with 0, not leave them blank.
TEST_P(Desktop, NoAccountsReadZero)
{
    // Removes every account, so each sum runs over no rows.
    db.exec(QStringLiteral("delete from z_zhanghu"));
    open();
    EXPECT_EQ(figures(1, 5), Texts({"0", "0", "0", "0", "0"}));
    EXPECT_TRUE(messages.isEmpty());
}

// This month and the month before, by the page's clock.
TEST_P(Desktop, MonthFigures)
{
    // The first income and the first expenditure category in id order.
    const int income = category(EntryClass::Income, 0),
              spending = category(EntryClass::Expenditure, 0);
    // Entries around the turn of the year test that a month matches on both month and year: with
    // today on 15 January 2026 the 999 of January 2025 and the 5 of December 2024 stay out.
    const struct
    {
        QDate day;
        int category;
        double amount;
    } entries[] = {
        {{2024, 12, 31}, income, 5},  // December two years back: never counted
        {{2025, 1, 20}, income, 999}, // January a year back
        {{2025, 2, 10}, income, 11},  // February a year back
        {{2025, 12, 1}, income, 70},  // December of last year
        {{2025, 12, 31}, spending, 30.5}, {{2026, 1, 1}, income, 100},
        {{2026, 1, 31}, spending, 40},    {{2026, 2, 10}, income, 200},
        {{2026, 2, 28}, spending, 50},    {{2026, 3, 15}, income, 300},
        {{2026, 3, 16}, spending, 60.25},
    };
    // All entries are booked once, before any of the cases opens the page.
    for (const auto &e : entries)
        entry(e.category, e.amount, e.day);

    // Each line expects this month's income and expenditure, then last month's income and
    // expenditure.
    const struct
    {
        QDate today;
        std::vector<std::string> figures; // La6 .. La9
    } cases[] = {
        {{2026, 1, 15}, {"100", "40", "70", "30.5"}},
        {{2026, 3, 15}, {"300", "60.25", "200", "50"}},
        {{2026, 2, 1}, {"200", "50", "100", "40"}},
        {{2026, 5, 15}, {"0", "0", "0", "0"}}, // a month without entries sums to 0
    };
    // For 1 February 2026 the figures are February's 200 and 50, then January's 100 and 40, so the
    // first of a month already counts as that month.
    for (const auto &c : cases) {
        // Names the failing day in ISO form.
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // Reopens the page with the clock on the case's day.
        open(c.today);
        // La6 to La9, in the order of the case's figures.
        EXPECT_EQ(figures(6, 9), c.figures);
    }
    // No month, with or without entries, may raise a message.
    EXPECT_TRUE(messages.isEmpty());
}

// Each expenditure sum is split over 2020 and June 2026, so the ranking must add entries of every
// date; the 10 at index 0 is the smallest and drops out of the five.
TEST_P(Desktop, RankingsOfBothClasses)
{
    // Six expenditure categories; the smallest is left out.
    const double spent[] = {10, 60, 30, 50, 20, 40};
    // Both halves go to the same category, at indexes 0 to 5.
    for (int i = 0; i < 6; ++i) {
        // The half booked in 2020 lies outside the current month.
        entry(category(EntryClass::Expenditure, i), spent[i] / 2, QDate(2020, 1, 1));
        entry(category(EntryClass::Expenditure, i), spent[i] / 2, QDate(2026, 6, 1));
    }
    // Two income categories: fewer than five bars.
    entry(category(EntryClass::Income, 0), 700, QDate(2026, 6, 2));
    // A 2019 entry still ranks first with 900, so the income ranking also counts all dates.
    entry(category(EntryClass::Income, 1), 900, QDate(2019, 6, 2));
    // Opened on the default day, 15 June 2026.
    open();

    // The expenditure chart draws blue bars, the income chart green ones.
    const QColor blue(166, 202, 240), green(192, 220, 192);
    // Category names by position, resolved the same way as when the entries were booked.
    const auto z = [&](int i) { return categoryName(category(EntryClass::Expenditure, i)); };
    // Income category names by position.
    const auto s = [&](int i) { return categoryName(category(EntryClass::Income, i)); };
    // Expected largest first: 60, 50, 40, 30, 20 at indexes 1, 3, 5, 2 and 4.
    EXPECT_EQ(bars("Chart1"),
              (std::vector<Bar> {{z(1), 60, blue},
                                 {z(3), 50, blue},
                                 {z(5), 40, blue},
                                 {z(2), 30, blue},
                                 {z(4), 20, blue}}));
    // Two income categories give two bars, not five.
    EXPECT_EQ(bars("Chart2"), (std::vector<Bar> {{s(1), 900, green}, {s(0), 700, green}}));
}

// A book without entries gives both charts no bar series.
TEST_P(Desktop, EmptyLedgerHasNoBars)
{
    // Nothing is booked before opening.
    open();
    // bars returns an empty list when the chart has no series.
    EXPECT_TRUE(bars("Chart1").empty());
    // The income chart is checked the same way.
    EXPECT_TRUE(bars("Chart2").empty());
}

// Clicking Label1 shows Panel1 with the editor. Steps run in order on the same page, so each one
// starts from what the step before stored; after Button52 the typed text is dropped and the
// earlier signature stays both shown and stored.
TEST_F(Desktop, SignatureEditor)
{
    // Stores a signature before opening, so the page has one to show.
    db.exec(QStringLiteral("update sys_sys set daytxt=:t"),
            {{QStringLiteral("t"), QStringLiteral("天天向上")}});
    // Opening fills both the label and the editor line from the stored text.
    open();
    // The panel that holds the editor, hidden until Label1 is clicked.
    auto *panel = control<QWidget>("Panel1");
    // The editor line, already holding the stored signature when the page opens.
    auto *edit = control<QLineEdit>("Edit6");
    // The shown signature equals the stored one.
    EXPECT_EQ(control<QLabel>("Label2")->text(), QStringLiteral("天天向上"));
    // The editor line starts with the same text.
    EXPECT_EQ(edit->text(), QStringLiteral("天天向上"));
    // The panel starts hidden.
    EXPECT_TRUE(panel->isHidden());

    // Each step opens the editor, types, presses one button and checks both the label and the
    // database.
    const struct
    {
        // The button to press after typing.
        const char *button;
        // The text typed into the editor line.
        QString typed;
        // Expected both as the label's text and as the stored value.
        QString shownAfter;
    } steps[] = {
        {"Button52", QStringLiteral("不保存"), QStringLiteral("天天向上")}, // cancel
        {"Button57", QStringLiteral("it's \"好\" 'x'"), QStringLiteral("it's \"好\" 'x'")},
        {"Button57", QString(), QString()}, // an empty signature is stored empty
        {"Button57", QStringLiteral("2026"), QStringLiteral("2026")},
    };
    // Steps share the page, so their order matters.
    for (const auto &s : steps) {
        // Names the step by what was typed.
        SCOPED_TRACE(s.typed.toStdString());
        // Clicking Label1 opens the editor panel.
        QTest::mouseClick(control<QLabel>("Label1"), Qt::LeftButton);
        // The panel must be visible before typing.
        EXPECT_FALSE(panel->isHidden());
        // Replaces whatever the line held before.
        edit->setText(s.typed);
        // Presses the step's button.
        click(s.button);
        // Either button closes the panel.
        EXPECT_TRUE(panel->isHidden());
        // The label shows what was stored, or the old text after Button52.
        EXPECT_EQ(control<QLabel>("Label2")->text(), s.shownAfter);
        // The empty step must store an empty text, not null, which storedSignature would return as
        // "<null>".
        EXPECT_EQ(storedSignature(), s.shownAfter);
    }
    // No step may raise a message.
    EXPECT_TRUE(messages.isEmpty());
}

// Esc closes the editor as "取消" does; a signature longer than its line ends in
// "…" with the whole text as tooltip, a short one has no tooltip.
TEST_F(Desktop, SignatureEditorKeysAndLongSignature)
{
    // Two hundred characters, far wider than the label.
    const QString longText = QString(200, u'长');
    // Stores the long signature before opening.
    db.exec(QStringLiteral("update sys_sys set daytxt=:t"), {{QStringLiteral("t"), longText}});
    // Opening fills the label from it.
    open();
    // The label that shows the signature.
    auto *label = control<QLabel>("Label2");
    // The label keeps the whole text; only its display is cut short.
    EXPECT_EQ(label->text(), longText);
    // A long signature carries the whole text as its tooltip.
    EXPECT_EQ(label->toolTip(), longText);

    // The panel that holds the editor.
    auto *panel = control<QWidget>("Panel1");
    // The editor line.
    auto *edit = control<QLineEdit>("Edit6");
    // Opens the editor.
    QTest::mouseClick(control<QLabel>("Label1"), Qt::LeftButton);
    // ASSERT stops here if the editor never opened.
    ASSERT_FALSE(panel->isHidden());
    // Typed but never saved.
    edit->setText(QStringLiteral("短句"));
    // Esc closes the panel without storing.
    QTest::keyClick(edit, Qt::Key_Escape);
    // The panel is hidden again.
    EXPECT_TRUE(panel->isHidden());
    // The long text stays stored.
    EXPECT_EQ(storedSignature(), longText);

    // Opens the editor again.
    QTest::mouseClick(control<QLabel>("Label1"), Qt::LeftButton);
    // Types the short text once more.
    edit->setText(QStringLiteral("短句"));
    // Saves this time.
    click("Button57");
    // The label now shows the short text.
    EXPECT_EQ(label->text(), QStringLiteral("短句"));
    // Saving a short text also clears the earlier tooltip.
    EXPECT_TRUE(label->toolTip().isEmpty());
}

// A signature that looks like markup is shown as typed, both when the page opens
// and after the editor stores it.
TEST_F(Desktop, SignatureShowsMarkupAsTyped)
{
    // Text that a rich-text label would read as tags and an entity.
    const QString markup = QStringLiteral("<b>粗</b> & <i>斜</i>");
    // The size-hint check fails when the label lays out formatted text, because the tags then take
    // no width.
    const auto shownWhole = [&] {
        auto *label = control<QLabel>("Label2");
        return label->text() == markup
            && label->sizeHint().width() >= QFontMetrics(label->font()).horizontalAdvance(markup);
    };
    // Stores the markup before opening.
    db.exec(QStringLiteral("update sys_sys set daytxt=:t"), {{QStringLiteral("t"), markup}});
    // Opening shows it.
    open();
    // First route: markup read from the database.
    EXPECT_TRUE(shownWhole());

    // Replaces the markup and reopens, so it reaches the label only through the editor.
    db.exec(QStringLiteral("update sys_sys set daytxt='x'"));
    // Reopens with the plain 'x'.
    open();
    // Opens the editor.
    QTest::mouseClick(control<QLabel>("Label1"), Qt::LeftButton);
    // Types the markup.
    control<QLineEdit>("Edit6")->setText(markup);
    // Saves it.
    click("Button57");
    // Second route: markup stored from the editor.
    EXPECT_TRUE(shownWhole());
    // Stored unchanged, tags included.
    EXPECT_EQ(storedSignature(), markup);
}

// A failing statement ends the filling there and reaches the general error display.
TEST_P(Desktop, FailureStopsTheFilling)
{
    // Each account holds 10, and La1 to La5 are filled before the failing statement, so they show
    // 30 and 0.
    db.exec(QStringLiteral("update z_zhanghu set z_yue=10"));
    // Dropped natively, so the next statement that reads the view fails.
    db.execNative(QStringLiteral("drop view s_z_all"));
    // Opening runs into that failure.
    open();
    // The account figures were filled before the failure.
    EXPECT_EQ(figures(1, 5), Texts({"30", "0", "30", "0", "30"}));
    // The month figures stay blank.
    EXPECT_EQ(figures(6, 9), Texts({"", "", "", ""}));
    // The failure is reported exactly once, as a general error.
    ASSERT_EQ(messages.texts(ScriptedMessageService::Kind::GeneralError).size(), 1);
    // The expenditure chart is never filled.
    EXPECT_TRUE(bars("Chart1").empty());
}

// ---- the statements -------------------------------------------------------------------

namespace statements {

using namespace pagestatements;
using namespace Qt::StringLiterals;

// Each case names one statement sent by the desktop, runs it on the shared data set and checks its
// rows or effect.
std::vector<Case> buildCases()
{
    namespace sql = reports::desktop_sql;
    // The table of cases, in order.
    std::vector<Case> c;
    // The signature query returns exactly one row.
    c.push_back(sent("desktop_signature", sql::selectSignature(), rows(1)));
    // The five largest expenditure categories, largest first, with their names and sums.
    c.push_back(sent("desktop_expenditureRanking", sql::topExpenditure(), [](Outcome &r) {
        // Expects five rows.
        expectRows(r, 5);
        // Expected names in rank order.
        const QStringList names
            = {u"房租"_s, u"水电煤气"_s, u"公共交通"_s, u"零钱"_s, u"手机话费"_s};
        // Expected sums, largest first.
        const char *sums[] = {"1500", "200", "100.7", "100", "50"};
        // The bound on recordCount keeps the loop inside the rows when expectRows has already
        // failed.
        for (int i = 0; i < 5 && i < r.rows->recordCount(); ++i) {
            // The row's category name.
            EXPECT_EQ(text(*r.rows, i, u"xxname"_s), names[i]);
            // The row's sum.
            expectSum(cell(*r.rows, i, u"jine"_s), sums[i]);
        }
    }));
    // The five largest income categories.
    c.push_back(sent("desktop_incomeRanking", sql::topIncome(), [](Outcome &r) {
        // Expects five rows.
        expectRows(r, 5);
        // The top-ranked name.
        EXPECT_EQ(text(*r.rows, 0, u"xxname"_s), u"工资"_s);
        // The fifth-ranked name.
        EXPECT_EQ(text(*r.rows, 4, u"xxname"_s), u"利息收入"_s);
        // The fifth sum.
        expectSum(cell(*r.rows, 4, u"jine"_s), "0.7");
    }));
    // Signatures stored through the update statement.
    const struct
    {
        // The case's name.
        const char *name;
        // The text to store.
        QString typed;
    } signatures[] = {{"desktop_saveSignature", u"勤俭持家"_s},
                      {"desktop_saveSignature_quotes", u"It's \"ours\""_s},
                      {"desktop_saveSignature_empty", QString()}};
    // Each signature gives its own case; the lambda copies the text because s ends with the loop.
    for (const auto &s : signatures)
        c.push_back(sent(s.name, sql::updateSignature(s.typed), [typed = s.typed](Outcome &r) {
            // The update changes exactly one row.
            EXPECT_EQ(r.changed, 1);
            // Reads the stored value back.
            const QVariant stored = scalar(r.db, u"select daytxt from sys_sys"_s);
            // Even the empty signature must be stored as text, not as null.
            EXPECT_FALSE(stored.isNull());
            // Stored exactly as given.
            EXPECT_EQ(stored.toString(), typed);
        }));
    // Returns the finished list.
    return c;
}

// Builds the table once, on first use, and hands the same vector to every case the suite names.
const std::vector<Case> &cases()
{
    // Initialised on the first call only.
    static const std::vector<Case> table = buildCases();
    // Every call returns this same table.
    return table;
}

using DesktopStatements = StatementSuite<&cases>;

// Sends this case's statement and runs its check.
TEST_P(DesktopStatements, TranslatesAndRuns)
{
    // Runs the current case from the table.
    runThisCase();
}

// One test per entry of the table, named from the case.
INSTANTIATE_TEST_SUITE_P(Desktop, DesktopStatements, DesktopStatements::range(),
                         DesktopStatements::caseName);

} // namespace statements
// Every TEST_P of Desktop runs once per engine, named by engine.
INSTANTIATE_TEST_SUITE_P(Engines, Desktop, testsupport::bothEngines(), testsupport::engineTestName);

} // namespace
