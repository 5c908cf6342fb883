/*
 * Checks money cells and the footer sum when the 金额 column is narrower than the formatted figure.
 * Each case refills s_shouru and reopens the fixture's query. It then sets the Money format, a
 * footer label and sum, and a column width, and runs events so the grid is laid out. The
 * delegate's textFits and the footer's shownText report what is painted, and a synthetic help
 * event reads back the tooltip. The second test runs widenToFitText and checks that every figure
 * then fits while 备注 does not grow.
 */
#include "grid_fixture.h"
#include "program_look.h"
#include "widgets/grid_delegate.h"
#include "widgets/grid_footer.h"
#include "widgets/page_kit.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// Money cells and footers narrower than their figures: the figure is elided at its
// end, never cut to its trailing digits, and the whole of it is the tooltip.
class GridFitTest : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // Replaces the fixture's 640x300 size, so the columns the test does not set stay within a
        // smaller viewport.
        grid->resize(400, 200);
    }

    void showAmount(const char *amount, int width)
    {
        showAmounts({QString::fromLatin1(amount)}, width);
    }

    void showAmounts(const QStringList &amounts, int width)
    {
        // Each case starts from an empty table, so the footer sum is the sum of exactly the
        // amounts given.
        database.db().exec(QStringLiteral("delete from s_shouru"));
        for (const QString &amount : amounts)
            database.db().exec(
                QStringLiteral("insert into s_shouru (s_jine, s_other) values (%1, 'x')")
                    .arg(amount));
        // The money field is addressed by its alias 金额 in every later call, so the alias must
        // match these calls.
        show(QStringLiteral("select id as 编号,s_jine as 金额,s_other as 备注 from s_shouru"));
        grid->setDisplayFormat(QStringLiteral("金额"), widgets::DisplayFormat::Money);
        grid->setFooterVisible(true);
        grid->setFooterText(QStringLiteral("编号"), QStringLiteral("合计:"));
        grid->setFooterSum(QStringLiteral("金额"));
        grid->setColumnWidth(QStringLiteral("金额"), width);
        grid->show();
        // Lets the show and resize take effect, so visualRect and the footer's shown text reflect
        // the final layout.
        QCoreApplication::processEvents();
    }

    bool cellFits(int row)
    {
        const QModelIndex index = cell(row, QStringLiteral("金额"));
        // Builds the same kind of style option the view would hand the delegate, so textFits
        // judges the cell at its real rectangle.
        QStyleOptionViewItem option;
        option.initFrom(grid->viewport());
        option.rect = grid->visualRect(index);
        option.widget = grid.get();
        auto *delegate = qobject_cast<widgets::GridDelegate *>(grid->itemDelegate());
        // A grid without a GridDelegate counts as not fitting, which fails the widening test
        // rather than crashing it.
        return delegate && delegate->textFits(option, index);
    }

    int noteWidth() const
    {
        return grid->horizontalHeader()->sectionSize(query->fieldIndex(QStringLiteral("备注")));
    }

    int amountColumn() const { return query->fieldIndex(QStringLiteral("金额")); }

    // The tooltip shown after the mouse rests at a point of a widget.
    static QString tooltipAt(QWidget *widget, const QPoint &at)
    {
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &help);
        // Empty when no tooltip came up, so a test expecting the whole figure fails instead of
        // reading stale text.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    ProgramLook look;
};

TEST_F(GridFitTest, FiguresThatDoNotFitAreElidedAtTheEndWithTheWholeAsTooltip)
{
    struct Case
    {
        const char *amount;
        int width;
        const char *whole;
        bool fits;
    };
    // For example, "123456789.5" formats to ￥123456789.50, 14 characters, which cannot show in 60
    // pixels.
    const Case cases[] = {
        {"5.5", 90, "￥5.50", true},
        {"123456789.5", 60, "￥123456789.50", false},
        {"99999999999", 40, "￥99999999999.00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        showAmount(c.amount, c.width);
        const QString whole = QString::fromUtf8(c.whole);
        // With one row the footer sum equals the cell, so a single whole string checks both.
        ASSERT_EQ(grid->footerText(QStringLiteral("金额")), whole);
        ASSERT_EQ(grid->cellText(0, QStringLiteral("金额")), whole);

        const QString footer = grid->footer()->shownText(amountColumn());
        const QModelIndex index = cell(0, QStringLiteral("金额"));
        QStyleOptionViewItem option;
        option.initFrom(grid->viewport());
        option.rect = grid->visualRect(index);
        option.widget = grid.get();
        auto *delegate = qobject_cast<widgets::GridDelegate *>(grid->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        if (c.fits) {
            EXPECT_EQ(footer, whole);
            EXPECT_TRUE(delegate->textFits(option, index));
            continue;
        }
        // the beginning of the figure, then the ellipsis
        ASSERT_TRUE(footer.endsWith(u'…')) << footer.toStdString();
        // chopped(1) drops the ellipsis, and what remains must be a prefix of the whole figure, so
        // a cut that kept only the trailing digits fails.
        EXPECT_TRUE(whole.startsWith(footer.chopped(1))) << footer.toStdString();
        EXPECT_FALSE(delegate->textFits(option, index));

        const QHeaderView *header = grid->horizontalHeader();
        const int x = header->sectionViewportPosition(amountColumn())
            + header->sectionSize(amountColumn()) / 2;
        // The footer spans the vertical header as well, so a point in footer coordinates is
        // shifted by that header's width when it is shown.
        const int left = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
        EXPECT_EQ(tooltipAt(grid->footer(), QPoint(left + x, grid->footer()->height() / 2)), whole);
        EXPECT_EQ(tooltipAt(grid->viewport(), option.rect.center()), whole);
        // Hides the tooltip so the next case's QToolTip::isVisible check cannot pass on this
        // case's text.
        QToolTip::hideText();
    }
}

// A widened money column shows every figure and its footer whole, however the
// largest, the smallest and the sum compare; the note gives the room.
TEST_F(GridFitTest, WidenedMoneyColumnsShowEveryFigureAndTheFooterWhole)
{
    // The cases differ in which text is widest: two 999999999999.99 rows sum to 1999999999999.98,
    // wider than either cell, while -99999999999.99 plus 1 gives a sum narrower than the negative
    // cell.
    const QStringList cases[] = {
        {QStringLiteral("5.5")},
        {QStringLiteral("96847813.9"), QStringLiteral("95716305.89"), QStringLiteral("64083390.67"),
         QStringLiteral("32168756.27")},
        {QStringLiteral("-99999999999.99"), QStringLiteral("1")},
        {QStringLiteral("999999999999.99"), QStringLiteral("999999999999.99")},
    };
    for (const QStringList &amounts : cases) {
        SCOPED_TRACE(amounts.join(u' ').toStdString());
        // Starts at 30 pixels so every figure is too wide before widening.
        showAmounts(amounts, 30);
        const int noteBefore = noteWidth();
        widgets::widenToFitText(grid.get(), {QStringLiteral("金额")}, QStringLiteral("备注"), 40);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->footer()->shownText(amountColumn()),
                  grid->footerText(QStringLiteral("金额")));
        for (int row = 0; row < amounts.size(); ++row)
            EXPECT_TRUE(cellFits(row)) << grid->cellText(row, QStringLiteral("金额")).toStdString();
        // The room comes from 备注, so that column may shrink or stay but never grow.
        EXPECT_LE(noteWidth(), noteBefore);
    }
}

} // namespace
