// The month view and the calendar page, driven through their parts.
#include "calendar/calendar_page.h"
#include "calendar/lunar_month_view.h"
#include "calendar/updown.h"
#include "qt_printers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace calendar;
using namespace Qt::StringLiterals;

namespace {

// Every selection is made at noon, so the time-of-day checks can tell whether moving the date kept
// the time.
const QTime kNoon(12, 0);

class CalendarView : public ::testing::Test
{
protected:
    // The clock is fixed at 2024-03-15 09:30, so the today actions and the today label give a
    // known result. The size matches the one CalendarPage is shown at.
    CalendarView()
    {
        view.setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 30)); });
        view.resize(773, 486);
    }

    void select(const QDate &d) { view.setDateTime(QDateTime(d, kNoon)); }
    QDate selected() const { return view.dateTime().date(); }

    // Day cells can only be cells 1 to 37; the information cells from 40 are never searched.
    // Returns 0 when no valid cell holds the day.
    int cellOfDay(int day) const
    {
        for (int n = 1; n <= 37; ++n) {
            if (view.cell(n).valid && view.cell(n).day == day)
                return n;
        }
        return 0;
    }

    const LunarMonthView::DayCell &dayCell(int day) const { return view.cell(cellOfDay(day)); }

    // Looks up the spinner by object name; the result is null if no child has that name.
    UpDown *upDown(const char16_t *name) const
    {
        return view.findChild<UpDown *>(QString::fromUtf16(name));
    }
    QString infoLine() const { return view.findChild<QLabel *>(u"LabelInfo"_s)->text(); }

    // ASSERT_NE here only leaves this helper, so the calling test continues after a missing action
    // is reported.
    void trigger(const QString &actionName)
    {
        QAction *a = view.findChild<QAction *>(actionName);
        ASSERT_NE(a, nullptr) << actionName.toStdString();
        a->trigger();
    }

    LunarMonthView view;
};

// With the first of the month on a Saturday, day 1 sits in cell 7 and day n in cell n + 6. For
// example, day 10 is in cell 16, the selected one, and day 31 is in cell 37. Cells 38 and 39 stay
// invalid, and cells 40 to 42 carry star sign, year stem-branch and animal year.
TEST_F(CalendarView, SaturdayStartFillsCellsSevenToThirtySeven)
{
    select({2022, 10, 10}); // 1 October 2022 is a Saturday
    for (int n = 1; n <= 42; ++n) {
        const bool dayCell = n >= 7 && n <= 37;
        EXPECT_EQ(view.cell(n).valid, dayCell || n >= 40) << n;
        if (dayCell) {
            EXPECT_EQ(view.cell(n).day, n - 6) << n;
        }
    }
    EXPECT_EQ(view.cell(40).lowerText, u"天秤"_s);
    EXPECT_EQ(view.cell(41).lowerText, u"壬寅"_s);
    EXPECT_EQ(view.cell(42).lowerText, u"虎年"_s);
    EXPECT_TRUE(view.cell(16).selected);
}

// The cases fix the order of the lower text. A lunar festival beats a solar term and a solar
// festival. A solar term beats a solar festival and a month's first day. A solar festival beats
// the plain lunar day. The first day of a leap month shows the month name in red.
TEST_F(CalendarView, LowerTextPrecedence)
{
    const struct
    {
        QDate date;
        const char16_t *text;
        LunarMonthView::ColorRole role; // ColorRoleCount: red
    } cases[] = {
        {{2000, 2, 19}, u"元宵节", LunarMonthView::LunarHoliday}, // also 雨水
        {{2001, 11, 22}, u"小雪", LunarMonthView::SolarTerm},     // also 感恩节
        {{2001, 6, 21}, u"夏至", LunarMonthView::SolarTerm},      // also 初一
        {{2001, 10, 1}, u"中秋节", LunarMonthView::LunarHoliday}, // also 国庆节
        {{2022, 5, 8}, u"母亲节", LunarMonthView::SolarHoliday},  // 四月初八
        {{2020, 5, 23}, u"闰四", LunarMonthView::ColorRoleCount}, // 闰四月初一
        {{2020, 5, 24}, u"初二", LunarMonthView::LunarText},
    };
    for (const auto &c : cases) {
        select(c.date);
        const LunarMonthView::DayCell &cell = dayCell(c.date.day());
        EXPECT_EQ(cell.lowerText, QString::fromUtf16(c.text)) << c.date.toString().toStdString();
        // ColorRoleCount is no real role here; it marks the cases that must be drawn in pure red.
        const QColor want
            = c.role == LunarMonthView::ColorRoleCount ? QColor(255, 0, 0) : view.color(c.role);
        EXPECT_EQ(cell.lowerColor, want) << c.date.toString().toStdString();
    }
}

// Saturday 1 June and Sunday 2 June are drawn red; Monday 3 June uses the normal day-number
// colour.
TEST_F(CalendarView, WeekendDayNumbersAreRed)
{
    select({2024, 6, 10}); // 1 June 2024 is a Saturday
    EXPECT_EQ(dayCell(1).dayColor, QColor(255, 0, 0));
    EXPECT_EQ(dayCell(2).dayColor, QColor(255, 0, 0));
    EXPECT_EQ(dayCell(3).dayColor, view.dayNumberColor());
}

// Stepping the month keeps the day unless the target month is shorter, then takes its last day;
// for example, 31 January 2024 goes to 29 February. Stepping past December or before January
// changes the year, and the spinner's position follows the new month.
TEST_F(CalendarView, MonthUpDownWrapsAndClampsTheDay)
{
    const struct
    {
        QDate from;
        int step;
        QDate to;
    } cases[] = {
        {{2023, 1, 31}, 1, {2023, 2, 28}},   {{2024, 1, 31}, 1, {2024, 2, 29}},
        {{2024, 3, 31}, -1, {2024, 2, 29}},  {{2023, 12, 15}, 1, {2024, 1, 15}},
        {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 12, 31}, 1, {2025, 1, 31}},
    };
    for (const auto &c : cases) {
        select(c.from);
        upDown(u"UpDownMonth")->step(c.step);
        EXPECT_EQ(selected(), c.to) << c.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(upDown(u"UpDownMonth")->position(), c.to.month());
    }
    // The time of day stays when moving.
    EXPECT_EQ(view.dateTime().time(), kNoon);
}

// Each spinner has child buttons named Up and Down; one click moves one step.
TEST_F(CalendarView, UpDownButtonsMoveTheDate)
{
    select({2024, 5, 20});
    QTest::mouseClick(upDown(u"UpDownMonth")->findChild<QWidget *>(u"Up"_s), Qt::LeftButton);
    EXPECT_EQ(selected(), QDate(2024, 6, 20));
    QTest::mouseClick(upDown(u"UpDownYear")->findChild<QWidget *>(u"Down"_s), Qt::LeftButton);
    EXPECT_EQ(selected(), QDate(2023, 6, 20));
}

// A year step keeps the month and clamps 29 February to 28 in a common year. A step that would
// leave 2100 is refused and the date stays.
TEST_F(CalendarView, YearUpDownKeepsMonthAndClampsTheDay)
{
    select({2024, 2, 29});
    upDown(u"UpDownYear")->step(1);
    EXPECT_EQ(selected(), QDate(2025, 2, 28));
    select({2100, 6, 1});
    upDown(u"UpDownYear")->step(1);
    EXPECT_EQ(selected(), QDate(2100, 6, 1));
}

// Years above 2100 or below 1 are dropped without a dateChanged signal. 1 January of year 1 is
// accepted, but a month step back from it is refused and the month spinner stays at 1.
TEST_F(CalendarView, YearsOutsideTheRangeAreIgnored)
{
    select({2024, 5, 1});
    QSignalSpy changes(&view, &LunarMonthView::dateChanged);
    select({2101, 1, 1});
    view.setDateTime(QDateTime(QDate(-1, 1, 1), kNoon));
    EXPECT_EQ(selected(), QDate(2024, 5, 1));
    EXPECT_EQ(changes.count(), 0);
    select({1, 1, 1});
    EXPECT_EQ(selected(), QDate(1, 1, 1));
    upDown(u"UpDownMonth")->step(-1);
    EXPECT_EQ(selected(), QDate(1, 1, 1));
    EXPECT_EQ(upDown(u"UpDownMonth")->position(), 1);
}

// Up to 1948 the information line begins with the era text; from 1949 the era text is empty and
// the ISO date is shown instead.
TEST_F(CalendarView, InformationLineBeforeAndAfter1949)
{
    select({1948, 6, 1});
    EXPECT_EQ(infoLine(), u"[近、现代]中华民国  民国38年 农历四月廿四"_s);
    select({1949, 6, 1});
    EXPECT_EQ(infoLine(), u"1949-06-01 农历五月初五"_s);
    EXPECT_EQ(view.lunarDateText(), u"五月初五"_s);
    EXPECT_EQ(view.lunarMonthText(), u"五月"_s);
    EXPECT_EQ(view.lunarDayText(), u"初五"_s);
}

// Re-selecting the current date emits nothing; only a real change emits dateChanged, once.
TEST_F(CalendarView, SameDateAgainChangesNothing)
{
    select({2024, 5, 1});
    QSignalSpy changes(&view, &LunarMonthView::dateChanged);
    select({2024, 5, 1});
    EXPECT_EQ(changes.count(), 0);
    select({2024, 5, 2});
    EXPECT_EQ(changes.count(), 1);
}

// Rows are labelled with ISO week numbers in the order the days meet them. The first row gets 53
// from 2020, and the sixth row of this month stays blank.
TEST_F(CalendarView, WeekNumbersInTheOrderMet)
{
    view.setShowWeekNumbers(true);
    select({2021, 1, 10}); // 1-3 January 2021 belong to ISO week 53 of 2020
    const char16_t *const expected[] = {u"53", u"1", u"2", u"3", u"4", u""};
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(view.weekNumberText(row), QString::fromUtf16(expected[row - 1])) << row;
}

// Grid cells start 6 px from the left and 18 px from the top, with the rest split into 7 columns
// and 6 rows less one pixel each; centreOf aims at a cell's middle. Cell 10 is row 2, column 3,
// and since day 1 is in cell 4 it holds day 7.
TEST_F(CalendarView, ClicksOnTheGrid)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    select({2024, 5, 15}); // 1 May 2024 is a Wednesday: cell 4 holds day 1
    auto *grid = view.findChild<QWidget *>(u"DayGrid"_s);
    ASSERT_NE(grid, nullptr);
    QSignalSpy clicks(&view, &LunarMonthView::dayClicked);
    QSignalSpy selects(&view, &LunarMonthView::selectedDayClicked);
    const QRect r = grid->geometry();
    auto centreOf = [&](int col, int row) {
        const int colWidth = (r.width() - 6) / 7 - 1;
        const int rowHeight = (r.height() - 18) / 6 - 1;
        return QPoint(6 + colWidth * (col - 1) + colWidth / 2,
                      18 + rowHeight * (row - 1) + rowHeight / 2);
    };

    QTest::mouseClick(grid, Qt::LeftButton, {}, centreOf(3, 2)); // cell 10: day 7
    EXPECT_EQ(selected(), QDate(2024, 5, 7));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(selects.count(), 0);

    // A click on the already selected day emits selectedDayClicked instead of another dayClicked.
    QTest::mouseClick(grid, Qt::LeftButton, {}, centreOf(3, 2));
    EXPECT_EQ(selected(), QDate(2024, 5, 7));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(selects.count(), 1);

    // Clicks on an empty cell or an information cell change nothing.
    QTest::mouseClick(grid, Qt::LeftButton, {}, centreOf(1, 1)); // cell 1: empty
    QTest::mouseClick(grid, Qt::LeftButton, {}, centreOf(5, 6)); // cell 40: information
    EXPECT_EQ(selected(), QDate(2024, 5, 7));

    // Arrow keys move by a day or a week and do not count as day clicks.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(selected(), QDate(2024, 5, 8));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(selected(), QDate(2024, 5, 15));
    EXPECT_EQ(clicks.count(), 1);
}

// MenuMonth_1 selects February from 31 March and clamps the day to 28; year actions keep month and
// day. The today action sets the clock's date, while the today label also takes its time.
TEST_F(CalendarView, MenusAndToday)
{
    select({2023, 3, 31});
    trigger(u"MenuMonth_1"_s);
    EXPECT_EQ(selected(), QDate(2023, 2, 28));
    trigger(u"MenuYear_1920"_s);
    EXPECT_EQ(selected(), QDate(1920, 2, 28));
    trigger(u"MenuYear_2000"_s);
    EXPECT_EQ(selected(), QDate(2000, 2, 28));
    trigger(u"MenuYear_ToDay"_s);
    EXPECT_EQ(selected(), QDate(2024, 3, 15));

    select({2023, 3, 31});
    QTest::mouseClick(view.findChild<QLabel *>(u"LabelToday"_s), Qt::LeftButton);
    EXPECT_EQ(view.dateTime(), QDateTime(QDate(2024, 3, 15), QTime(9, 30)));

    // 历史日期: 19 centuries of ten years each; then the decades 1900-2090.
    auto *history = view.yearMenu()->findChild<QMenu *>(u"MenuYear_History"_s);
    ASSERT_NE(history, nullptr);
    // The history submenu holds one submenu per century, each listing ten years. The 1800 submenu
    // runs from 1810 to 1900.
    EXPECT_EQ(history->actions().size(), 19);
    auto *c1800 = view.findChild<QMenu *>(u"MenuYear_History_1800"_s);
    ASSERT_NE(c1800, nullptr);
    EXPECT_EQ(c1800->actions().first()->text(), u"1810"_s);
    EXPECT_EQ(c1800->actions().last()->text(), u"1900"_s);
    EXPECT_EQ(view.monthMenu()->actions().size(), 14);
    EXPECT_EQ(view.yearMenu()->actions().size(), 4 + 20);
    EXPECT_EQ(view.monthMenu()->defaultAction()->objectName(), u"MenuMonth_ToDay"_s);
}

// With the frame hidden, the picture shows near the edge, and pixel (3, 30) is away from the
// key-coloured pixel. At 50 percent, blue over white gives 255 × 0.5 = 127.5, shown as 127 in red
// and green with blue staying 255.
TEST_F(CalendarView, BackgroundPictureBlends)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    picture.setPixel(0, 0, qRgb(255, 0, 0)); // key colour: left out
    view.setShowFrame(false);
    view.setBackgroundPicture(picture);
    auto pixelAt = [&](int x, int y) { return view.grab().toImage().pixelColor(x, y); };

    view.setPictureOpacity(50);
    EXPECT_EQ(pixelAt(3, 30), QColor(127, 127, 255));
    view.setPictureOpacity(100);
    EXPECT_EQ(pixelAt(3, 30), QColor(0, 0, 255));
    view.setPictureOpacity(0);
    EXPECT_EQ(pixelAt(3, 30), QColor(255, 255, 255));
}

// February 2024 has 29 days, so each hook runs 29 times, once per day, in a single paint. The
// number hook gets the plain day number as text and sees isSelected only for 10 February. Setting
// defaultDraw to false still lets the lunar hook run for every day.
TEST_F(CalendarView, DrawHooksSeeEveryDayAndMaySkipIt)
{
    select({2024, 2, 10});
    int numbers = 0, lowers = 0;
    QDate selectedSeen;
    view.setDayNumberHook([&](LunarMonthView *, const QDate &day, QPainter *, const QRect &,
                              bool isSelected, QString &text, bool &defaultDraw) {
        ++numbers;
        EXPECT_EQ(text, QString::number(day.day()));
        if (isSelected)
            selectedSeen = day;
        defaultDraw = false;
    });
    view.setLunarTextHook([&](LunarMonthView *, const QDate &day, QPainter *, const QRect &, bool,
                              QString &text, bool &) {
        ++lowers;
        if (day.day() == 10) {
            EXPECT_EQ(text, u"春节"_s);
        }
    });
    view.grab();
    EXPECT_EQ(numbers, 29);
    EXPECT_EQ(lowers, 29);
    EXPECT_EQ(selectedSeen, QDate(2024, 2, 10));
}

// The page creates one month view named ChnCalendar1 with these defaults, selects today's date and
// makes the view fill the page.
TEST(CalendarPage, HostsOneCalendarWithItsSettings)
{
    CalendarPage page;
    auto *cal = page.findChild<LunarMonthView *>(u"ChnCalendar1"_s);
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->showTitle());
    EXPECT_FALSE(cal->showWeekNumbers());
    EXPECT_TRUE(cal->showFrame());
    EXPECT_EQ(cal->dayNumberFont().pixelSize(), 12);
    EXPECT_TRUE(cal->dayNumberFont().bold());
    EXPECT_EQ(cal->lunarTextFont().pixelSize(), 12);
    EXPECT_EQ(cal->pictureOpacity(), 50);
    EXPECT_EQ(cal->dateTime().date(), QDate::currentDate());
    page.resize(773, 486);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(cal->size(), page.size());
}

} // namespace
