// The entry list, its day buttons and search, the seven-day chart and the
// calculator, driven through the pages' controls.
#include "ledger/calculator.h"
#include "ledger/seven_day_chart.h"
#include "page_fixture.h"
#include "store/money.h"
#include "store/transaction.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

using namespace Qt::StringLiterals;

namespace {

// TEST_Ps run on the file and on a server book; TEST_Fs, about the widgets alone, on
// the file.
using ListTest = testsupport::OnBothEngines<PageFixture>;

TEST_P(ListTest, DayButtonsMoveEachDateFromItsOwnValue)
{
    addEntry(u"买菜"_s, u"1"_s, QDate(2012, 3, 4), u""_s);
    addEntry(u"买菜"_s, u"2"_s, QDate(2012, 3, 9), u""_s);
    addEntry(u"买菜"_s, u"3"_s, QDate(2012, 3, 10), u""_s);
    open();
    QDateEdit *entryDate = date(u"DateTimePicker2");
    QDateEdit *listDate = date(u"DateTimePicker1");
    EXPECT_EQ(listRows(), 0);

    // the user changes the list date alone: the list follows it
    listDate->setDate(QDate(2012, 3, 10));
    EXPECT_EQ(listRows(), 1);
    click(u"Button4"); // 昨天
    EXPECT_EQ(entryDate->date(), QDate(2012, 3, 4));
    EXPECT_EQ(listDate->date(), QDate(2012, 3, 9));
    ASSERT_EQ(listRows(), 1);
    EXPECT_EQ(listCell(0, u"金额"_s), u"￥2.00"_s);
    click(u"Button6"); // 明天
    EXPECT_EQ(entryDate->date(), QDate(2012, 3, 5));
    EXPECT_EQ(listDate->date(), QDate(2012, 3, 10));
    click(u"Button5"); // 今天
    EXPECT_EQ(entryDate->date(), today());
    EXPECT_EQ(listDate->date(), today());
    EXPECT_EQ(listRows(), 0);
}

TEST_P(ListTest, EntryDateIsCopiedSoTheSavedDayIsListed)
{
    open();
    date(u"DateTimePicker2")->setDate(QDate(2012, 2, 20));
    EXPECT_EQ(date(u"DateTimePicker1")->date(), QDate(2012, 2, 20));
    pickCategory(u"mc"_s);
    typeAmount(u".5"_s);
    click(u"Button3");
    EXPECT_EQ(scalar(u"select s_date from s_shouru"_s).toDate(), QDate(2012, 2, 20));
    ASSERT_EQ(listRows(), 1);
    EXPECT_EQ(listCell(0, u"金额"_s), u"￥.50"_s);
    EXPECT_EQ(listCell(0, u"时间"_s), u"2012-02-20"_s);
}

TEST_P(ListTest, SaveAndDeleteReturnToTheDayList)
{
    addEntry(u"买菜"_s, u"4"_s, QDate(2012, 3, 1), u"菜场"_s);
    open();
    click(u"Button7");
    date(u"DateTimePicker3")->setDate(QDate(2012, 3, 1));
    click(u"Button9");
    ASSERT_EQ(listRows(), 1);
    pickCategory(u"mc"_s);
    typeAmount(u"6"_s);
    click(u"Button3"); // saved on today: the list shows today only
    ASSERT_EQ(listRows(), 1);
    EXPECT_EQ(listCell(0, u"金额"_s), u"￥6.00"_s);
}

struct SearchCase
{
    const char *name;
    QString text;
    QStringList notes; // of the rows found, in list order
    QString sum;       // the footer
};

TEST_P(ListTest, SearchMatchesNameAndNoteWithinTheRange)
{
    addEntry(u"早午晚餐"_s, u"10"_s, QDate(2012, 3, 1), u"午饭"_s);
    addEntry(u"早午晚餐"_s, u"11"_s, QDate(2012, 3, 2), u"x 午饭"_s);
    addEntry(u"买菜"_s, u"12"_s, QDate(2012, 3, 3), u"Tom's 50%"_s);
    addEntry(u"买菜"_s, u"16"_s, QDate(2012, 3, 30), u"末日"_s); // the range's last day
    addEntry(u"买菜"_s, u"13"_s, QDate(2012, 3, 31), u"月底"_s); // outside the range
    addEntry(u"工资"_s, u"14"_s, QDate(2012, 3, 2), u"午饭"_s,
             store::EntryClass::Income); // other class
    database.db().exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,"
                       u"s_date,f_class) values (:f,15,1,NULL,1,'2012-03-04','Z')"_s,
                       {{u"f"_s, categoryId(u"烟酒茶"_s)}});
    const SearchCase cases[] = {
        {"by note", u"午饭"_s, {u"午饭"_s, u"x 午饭"_s}, u"￥21.00"_s},
        {"by category name", u"买菜"_s, {u"Tom's 50%"_s, u"末日"_s}, u"￥28.00"_s},
        {"a leading blank stays", u" 午"_s, {u"x 午饭"_s}, u"￥11.00"_s},
        {"blanks only list the range",
         u"  "_s,
         {u"午饭"_s, u"x 午饭"_s, u"Tom's 50%"_s, u""_s, u"末日"_s},
         u"￥64.00"_s},
        {"empty lists the range",
         u""_s,
         {u"午饭"_s, u"x 午饭"_s, u"Tom's 50%"_s, u""_s, u"末日"_s},
         u"￥64.00"_s},
        {"percent is a wildcard", u"早%饭"_s, {u"午饭"_s, u"x 午饭"_s}, u"￥21.00"_s},
        {"underscore is a wildcard", u"x_午"_s, {u"x 午饭"_s}, u"￥11.00"_s},
        {"a quote is searched as typed", u"Tom's"_s, {u"Tom's 50%"_s}, u"￥12.00"_s},
        {"letters in either case", u"tOM"_s, {u"Tom's 50%"_s}, u"￥12.00"_s},
        {"a null note is never found", u"烟酒"_s, {}, u"￥.00"_s},
    };
    open();
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        click(u"Button7");
        EXPECT_TRUE(edit(u"Edit4")->text().isEmpty());
        edit(u"Edit4")->setText(c.text);
        date(u"DateTimePicker3")->setDate(QDate(2012, 3, 1));
        date(u"DateTimePicker4")->setDate(QDate(2012, 3, 30));
        click(u"Button9");
        EXPECT_TRUE(messages.isEmpty());
        QStringList notes;
        for (int r = 0; r < listRows(); ++r)
            notes << listCell(r, u"备注"_s);
        notes.sort();
        QStringList expected = c.notes;
        expected.sort();
        EXPECT_EQ(notes, expected);
        EXPECT_EQ(grid(u"DBGridEh1")->footerText(u"金额"_s), c.sum);
    }
    // 取消 only hides the box
    click(u"Button7");
    click(u"Button8");
    EXPECT_TRUE(box(u"GroupBox6")->isHidden());
    EXPECT_EQ(listRows(), 0);
}

TEST_P(ListTest, EnterInTheSearchTextSearches)
{
    addEntry(u"买菜"_s, u"12"_s, QDate(2012, 3, 3), u"菜场"_s);
    addEntry(u"买菜"_s, u"13"_s, QDate(2012, 3, 4), u"超市"_s);
    open();
    click(u"Button7");
    date(u"DateTimePicker3")->setDate(QDate(2012, 3, 1));
    typeText(edit(u"Edit4"), u"菜场"_s);
    QTest::keyClick(edit(u"Edit4"), Qt::Key_Return);
    EXPECT_TRUE(box(u"GroupBox6")->isHidden());
    ASSERT_EQ(listRows(), 1);
    EXPECT_EQ(listCell(0, u"备注"_s), u"菜场"_s);
}

// A single click into a date box puts the caret in a section; the digits typed next
// replace that section.
TEST_F(ListTest, DigitsTypedAfterAClickReplaceTheSection)
{
    struct Case
    {
        const char *name;
        int caret; // a character position inside the section clicked
        QString typed;
        QDate expected;
    };
    const Case cases[] = {
        {"year", 2, u"2010"_s, QDate(2010, 3, 5)},
        {"month", 6, u"11"_s, QDate(2012, 11, 5)},
        {"day", 9, u"28"_s, QDate(2012, 3, 28)},
        {"month at its end", 7, u"07"_s, QDate(2012, 7, 5)},
    };
    open();
    QDateEdit *picker = date(u"DateTimePicker2");
    auto *text = picker->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        picker->setDate(today());
        // the point of the text where a click puts the caret at c.caret
        QPoint at;
        for (int x = 0; x < text->width() && at.isNull(); ++x) {
            if (text->cursorPositionAt(QPoint(x, text->height() / 2)) == c.caret)
                at = QPoint(x, text->height() / 2);
        }
        ASSERT_FALSE(at.isNull());
        QTest::mouseClick(text, Qt::LeftButton, {}, at);
        ASSERT_FALSE(text->hasSelectedText());
        for (const QChar k : c.typed)
            QTest::keyClick(picker, char(k.unicode()));
        EXPECT_EQ(picker->date(), c.expected);
    }
}

TEST_P(ListTest, RowNumbersWhileAClickLoadsTheId)
{
    addEntry(u"买菜"_s, u"1"_s, today(), u"a"_s);
    addEntry(u"买菜"_s, u"2.25"_s, today(), u"b"_s);
    addEntry(u"买菜"_s, u"3"_s, today(), u"c"_s);
    database.db().exec(u"delete from s_shouru where s_other='a'"_s);
    open();
    ASSERT_EQ(listRows(), 2);
    EXPECT_EQ(listCell(0, u"编号"_s), u"1"_s);
    EXPECT_EQ(listCell(1, u"编号"_s), u"2"_s);
    EXPECT_EQ(grid(u"DBGridEh1")->footerText(u"金额"_s), u"￥5.25"_s);
    // The second row, whichever entry the list put there, shows 2 and loads its own id.
    const QString note = listCell(1, u"备注"_s);
    clickRow(u"DBGridEh1", 1);
    const qint64 id
        = scalar(u"select id from s_shouru where s_other=:o"_s, {{u"o"_s, note}}).toLongLong();
    EXPECT_EQ(page->selectedEntry(), std::optional<qint64>(id));
    EXPECT_EQ(edit(u"Edit1")->text(), note == u"c"_s ? u"3"_s : u"2.25"_s);
}

// The day list, and the search of one day the page opens on, show the day's entries in
// the order they were written, whatever their categories, amounts or later corrections
// (the file's index would give them by category, member, account and amount; the
// server's join by its hash).
TEST_P(ListTest, DayListShowsEntriesInTheOrderWritten)
{
    addEntry(u"烟酒茶"_s, u"30"_s, today(), u"一"_s);
    addEntry(u"买菜"_s, u"20"_s, today(), u"二"_s);
    addEntry(u"买菜"_s, u"10"_s, today(), u"三"_s);
    addEntry(u"早午晚餐"_s, u"40"_s, today(), u"四"_s);
    addEntry(u"买菜"_s, u"5"_s, QDate(2012, 3, 1), u"早"_s);
    database.db().exec(u"update s_shouru set s_jine=50 where s_other=:o"_s, {{u"o"_s, u"二"_s}});
    const auto notes = [this] {
        QStringList shown;
        for (int r = 0; r < listRows(); ++r)
            shown << listCell(r, u"备注"_s);
        return shown;
    };
    const QStringList written {u"一"_s, u"二"_s, u"三"_s, u"四"_s};
    open(); // opens on the search of today
    EXPECT_EQ(notes(), written);
    click(u"Button28"); // the day list's reload, as after a save
    EXPECT_EQ(notes(), written);
}

TEST_P(ListTest, FooterBelowTheRowsAndTheLastRowReachable)
{
    for (int i = 0; i < 30; ++i)
        addEntry(u"买菜"_s, QString::number(i + 1), today(), QString::number(i));
    open();
    widgets::DataGrid *list = grid(u"DBGridEh1");
    QWidget *footer = list->findChild<QWidget *>(u"footer"_s);
    ASSERT_NE(footer, nullptr);
    EXPECT_FALSE(footer->isHidden());
    const QRect viewport = list->viewport()->geometry();
    EXPECT_GE(footer->geometry().top(), viewport.bottom());
    EXPECT_LE(footer->geometry().bottom(), list->rect().bottom());
    EXPECT_EQ(list->footerText(u"金额"_s), u"￥465.00"_s);
    list->scrollToBottom();
    const QRect last = list->visualRect(list->model()->index(29, 1));
    EXPECT_LE(last.bottom(), list->viewport()->height());
}

// A year's search shows the whole list's sum in the footer, and Ctrl+End reaches the
// list's last row. On the file the list shows its first rows at once and reads the
// rest later; a server book reads the whole list at once, so it has no later slice.
TEST_P(ListTest, LongSearchShowsTheWholeListsSumBeforeEveryRowIsRead)
{
    // 2 500 entries over 2012, amounts i + 0.01; the notes of the first 2 400 hold "n".
    {
        store::Transaction work(database.db());
        const qint64 category = categoryId(u"买菜"_s);
        for (int i = 1; i <= 2500; ++i)
            database.db().exec(
                u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,s_date,"
                u"f_class) values (:f,:j,1,:o,1,:d,'Z')"_s,
                {{u"f"_s, category},
                 {u"j"_s, QVariant::fromValue(*store::Money::parse(QString::number(i) + u".01"_s))},
                 {u"o"_s, QString((i <= 2400 ? u"n"_s : u"m"_s) + QString::number(i))},
                 {u"d"_s, QDate(2012, 1, 1).addDays(i % 360)}});
        work.commit();
    }
    const struct
    {
        const char *name;
        QString text;
        int rows;
        QString sum;
    } cases[] = {
        {"the range", u""_s, 2500, u"￥3126275.00"_s},
        {"a text", u"n"_s, 2400, u"￥2881224.00"_s},
    };
    open();
    widgets::DataGrid *list = grid(u"DBGridEh1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        click(u"Button7");
        edit(u"Edit4")->setText(c.text);
        date(u"DateTimePicker3")->setDate(QDate(2012, 1, 1));
        date(u"DateTimePicker4")->setDate(QDate(2012, 12, 31));
        click(u"Button9");
        if (GetParam() == Engine::File) {
            EXPECT_LT(listRows(), c.rows);
        }
        EXPECT_EQ(list->footerText(u"金额"_s), c.sum);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(listRows(), c.rows);
        EXPECT_EQ(list->currentIndex().row(), c.rows - 1);
        EXPECT_EQ(listCell(c.rows - 1, u"编号"_s), QString::number(c.rows));
        EXPECT_EQ(list->footerText(u"金额"_s), c.sum);
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(ListTest, SevenDayChartShowsEveryBarInDateOrder)
{
    const double amounts[] = {5, 7, 20000, 300, 12.5, 8, 9, 6361.64};
    for (int i = 0; i < 8; ++i)
        addEntry(u"买菜"_s, QString::number(amounts[i]), QDate(2012, 2, 20 + i), u""_s);
    addEntry(u"买菜"_s, u"1"_s, QDate(2012, 4, 1), u"预付"_s); // future days count too
    addEntry(u"工资"_s, u"99999"_s, QDate(2012, 3, 1), u""_s, store::EntryClass::Income);
    open();
    auto *view = child<QChartView>(u"DBChart1");
    QChart *chart = view->chart();
    ASSERT_NE(chart, nullptr);
    auto *series = qobject_cast<QBarSeries *>(chart->series().value(0));
    ASSERT_NE(series, nullptr);
    QBarSet *set = series->barSets().value(0);
    ASSERT_EQ(set->count(), 7);
    EXPECT_EQ(set->at(0), 20000.0); // 02-22, the oldest of the seven
    EXPECT_EQ(set->at(6), 1.0);     // 04-01
    auto *days = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->categories().first(), u"02-22"_s);
    EXPECT_EQ(days->categories().last(), u"04-01"_s);
    auto *values = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(values, nullptr);
    EXPECT_GE(values->max(), 20000.0);
    EXPECT_LE(values->max(), 25000.0);
    EXPECT_EQ(values->min(), 0.0);
    EXPECT_DOUBLE_EQ(series->barWidth(), 0.4);
    EXPECT_FALSE(chart->legend()->isVisible());
}

TEST(SevenDayAxis, RoomAboveTheLargestBar)
{
    const struct
    {
        double largest;
        double low, high;
    } cases[] = {
        {0, 3, 3},       {0.4, 0.44, 0.5},         {6361.64, 6997.8, 7500}, {20000, 22000, 25000},
        {100, 110, 150}, {99999, 109998.9, 150000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.largest);
        const double max = ledger::sevenDayAxisMax({{u"01-01"_s, c.largest}, {u"01-02"_s, 0}});
        EXPECT_GE(max, c.low);
        EXPECT_LE(max, c.high);
    }
}

TEST_F(ListTest, CalculatorOnTheAmountEdit)
{
    open();
    QWidget *calculator = box(u"GroupBox8");
    QWidget *openIcon = child<QWidget>(u"Image7");
    QWidget *closeIcon = child<QWidget>(u"Image8");
    EXPECT_TRUE(calculator->isHidden());
    QTest::mouseClick(openIcon, Qt::LeftButton);
    EXPECT_FALSE(calculator->isHidden());
    EXPECT_TRUE(openIcon->isHidden());
    EXPECT_FALSE(closeIcon->isHidden());
    for (const char16_t *key : {u"Button20", u"Button21", u"Button26", u"Button22", u"Button27"})
        click(key); // 1 2 + 3 =
    EXPECT_EQ(edit(u"Edit1")->text(), u"15"_s);
    EXPECT_TRUE(calculator->isHidden());
    EXPECT_FALSE(openIcon->isHidden());
    EXPECT_TRUE(closeIcon->isHidden());

    // a division by zero shown by an operator fails as an amount; "=" shows 0
    QTest::mouseClick(openIcon, Qt::LeftButton);
    for (const char16_t *key : {u"Button11", u"Button18", u"Button15", u"Button24", u"Button26"})
        click(key); // C 6 / 0 +
    EXPECT_EQ(edit(u"Edit1")->text(), ledger::Calculator::divideByZeroText());
    pickCategory(u"mc"_s);
    click(u"Button3");
    EXPECT_EQ(messages.texts(), QStringList {u"对不起，金额不能为零"_s});
    EXPECT_EQ(entries(), 0);

    // after "增加" the amount is empty: "=" reports the conversion error and stays open
    messages.clear();
    click(u"Button1");
    ASSERT_FALSE(calculator->isHidden()); // still open from before
    click(u"Button27");
    EXPECT_FALSE(calculator->isHidden());
    EXPECT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().front().kind,
              widgets::ScriptedMessageService::Kind::GeneralError);
}

TEST_F(ListTest, CalculatorStatePerPageKindOutlivesThePage)
{
    open();
    QTest::mouseClick(child<QWidget>(u"Image7"), Qt::LeftButton);
    click(u"Button14"); // 9
    click(u"Button19"); // *
    EXPECT_TRUE(ledger::sharedCalculatorState(store::EntryClass::Expenditure).chainOpen);
    open(); // a new instance
    EXPECT_EQ(edit(u"Edit1")->text(), u"0"_s);
    EXPECT_TRUE(ledger::sharedCalculatorState(store::EntryClass::Expenditure).chainOpen);
    EXPECT_FALSE(ledger::sharedCalculatorState(store::EntryClass::Expenditure).operandStored);
    open(false);
    QTest::mouseClick(child<QWidget>(u"Image7"), Qt::LeftButton);
    click(u"Button27"); // "=" closes the income chain only
    EXPECT_FALSE(ledger::sharedCalculatorState(store::EntryClass::Income).chainOpen);
    EXPECT_TRUE(ledger::sharedCalculatorState(store::EntryClass::Expenditure).chainOpen);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
