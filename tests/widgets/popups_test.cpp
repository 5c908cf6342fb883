/*
 * Checks that drop-down lists and date calendars open whole under the program's look and close on
 * Esc. This holds both for standalone widgets and for cell editors in the transfer grid. The
 * fixture loads the skin, sets up the grid fixture, adds two long account names, and opens an
 * account query with an aliased name column. That query feeds the lookup box, the pick list and
 * the grid's lookup column. Shared helpers open an editor or a calendar, send Esc to the focused
 * widget of the active pop-up, and measure rows against the font.
 */
#include "grid_fixture.h"
#include "program_look.h"
#include "widgets/lookup_combo.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTest>

namespace {

// The pop-ups of the shared widgets as the program shows them, over the account
// list of a starter database with long names added.
class PopupTest : public GridFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(look.skinned());
        // The skin check comes first, so a missing skin stops the test before the grid fixture
        // builds anything.
        GridFixture::SetUp();
        database.db().exec(QStringLiteral("insert into z_zhanghu (z_name) values "
                                          "('工商银行储蓄卡（尾号８８８８）'), ('公积金')"));
        accounts = std::make_unique<store::Query>(database.db());
        accounts->setSql(QStringLiteral("select id,z_name as 账户 from z_zhanghu"));
        accounts->open();
    }

    void TearDown() override
    {
        GridFixture::TearDown();
        // The query is released only after GridFixture::TearDown, because showTransfers hands the
        // grid a raw pointer to it.
        accounts.reset();
    }

    // The transfer grid with its lookup and date columns, shown.
    void showTransfers()
    {
        show(QStringLiteral("select id,zh1,zh2,zdate as 转账时间,zXmoney as 转账金额,other as 备注 "
                            "from s_zhanghistory"));
        grid->addLookupColumn(QStringLiteral("转出账户"), QStringLiteral("zh1"), accounts.get(),
                              QStringLiteral("id"), QStringLiteral("账户"));
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        // appendRow gives the tests an empty first row to edit.
        ASSERT_TRUE(grid->appendRow());
    }

    // Starts editing the field's cell on row 0. Returns the editor of the requested type found on
    // the viewport, or nullptr if none opened.
    template<typename Editor> Editor *openCellEditor(const QString &field)
    {
        const QModelIndex index = cell(0, field);
        grid->setCurrentIndex(index);
        grid->edit(index);
        return grid->viewport()->findChild<Editor *>();
    }

    // A click on the drop-down arrow of a date box opens its calendar.
    static QCalendarWidget *openCalendar(QDateEdit *date)
    {
        // A press six pixels in from the right edge, at mid-height, lands on the drop-down arrow.
        QTest::mousePress(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        return date->calendarWidget();
    }

    // Esc as the user presses it: to the widget that has the focus in the open pop-up.
    static void pressEscape()
    {
        QWidget *target = QApplication::activePopupWidget();
        ASSERT_NE(target, nullptr);
        // The pop-up itself receives the key only when nothing inside it has focus.
        if (QWidget *focus = target->focusWidget())
            target = focus;
        QTest::keyClick(target, Qt::Key_Escape);
    }

    // Every row tall enough for its characters, no row over another.
    static void expectRowsFit(const QComboBox &combo)
    {
        const QAbstractItemView *view = combo.view();
        ASSERT_GT(combo.count(), 0);
        int bottom = -1;
        for (int r = 0; r < combo.count(); ++r) {
            const QRect row = view->visualRect(view->model()->index(r, 0));
            const QRect ink = view->fontMetrics().boundingRect(combo.itemText(r));
            // A row must be at least four pixels taller than the larger of its text's bounding box
            // and the font height. For example, with a 16-pixel font a row needs 20.
            EXPECT_GE(row.height(), qMax(ink.height(), view->fontMetrics().height()) + 4)
                << combo.itemText(r).toStdString();
            // Each row must start below the previous row's bottom. bottom starts at -1 so that row
            // 0 may start at 0.
            EXPECT_GT(row.top(), bottom);
            bottom = row.bottom();
        }
    }

    // The day names and all six weeks inside the calendar's view.
    static void expectWholeMonth(QCalendarWidget *calendar)
    {
        ASSERT_NE(calendar, nullptr);
        const auto *view = calendar->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        const int rows = view->model()->rowCount();
        // Seven rows: the day-name header plus six weeks.
        EXPECT_EQ(rows, 7);
        const QRect last = view->visualRect(view->model()->index(rows - 1, 0));
        // The last week's bottom must lie within the viewport, so no week is clipped.
        EXPECT_LE(last.bottom(), view->viewport()->height() - 1);
        EXPECT_GE(last.height(), view->fontMetrics().height() + 2);
    }

    ProgramLook look;
    std::unique_ptr<store::Query> accounts;
};

TEST_F(PopupTest, DropDownListsFitTheirRowsAndCloseOnEsc)
{
    widgets::LookupComboBox lookup;
    lookup.setSource(accounts.get(), QStringLiteral("id"), QStringLiteral("账户"));
    widgets::PickList pick;
    pick.fill(*accounts, QStringLiteral("账户"), {QStringLiteral("全部")});
    QComboBox plain; // a page's own list
    for (int r = 0; r < accounts->recordCount(); ++r)
        plain.addItem(accounts->value(r, 1).toString());
    for (QComboBox *combo :
         {static_cast<QComboBox *>(&lookup), static_cast<QComboBox *>(&pick), &plain}) {
        combo->resize(120, 22);
        combo->show();
        combo->showPopup();
        ASSERT_TRUE(combo->view()->isVisible()) << combo->metaObject()->className();
        expectRowsFit(*combo);
        pressEscape();
        EXPECT_FALSE(combo->view()->isVisible()) << combo->metaObject()->className();
        combo->hide();
    }
}

TEST_F(PopupTest, DateBoxCalendarShowsSixWeeksAndClosesOnEsc)
{
    QDateEdit date(QDate(2026, 8, 12)); // August 2026 spans six weeks
    date.setCalendarPopup(true);
    date.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date.resize(104, 22);
    date.show();
    QCalendarWidget *calendar = openCalendar(&date);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    expectWholeMonth(calendar);
    pressEscape();
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(date.date(), QDate(2026, 8, 12)); // Esc picks nothing
}

TEST_F(PopupTest, GridEditorsPopUpWholeAndCloseOnEsc)
{
    showTransfers();
    auto *combo = openCellEditor<QComboBox>(QStringLiteral("转出账户"));
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    expectRowsFit(*combo);
    pressEscape();
    EXPECT_FALSE(combo->view()->isVisible());
    // With the pop-up closed, Esc reaches the editor and cancels the edit, so the new row's cell
    // stays empty.
    QTest::keyClick(combo, Qt::Key_Escape); // a second Esc leaves the cell unchanged
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->cellText(0, QStringLiteral("转出账户")).isEmpty());

    auto *date = openCellEditor<QDateEdit>(QStringLiteral("转账时间"));
    ASSERT_NE(date, nullptr);
    QCalendarWidget *calendar = openCalendar(date);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    expectWholeMonth(calendar);
    pressEscape();
    EXPECT_FALSE(calendar->isVisible());
}

} // namespace
