/*
 * Paints a footer strip under a DataGrid's columns and supplies its tooltips. paintEvent reads the
 * grid's horizontal and vertical headers on every paint, so the footer cells follow column widths,
 * order, hiding and horizontal scrolling; the only state the footer keeps is its colour. Each
 * column's text comes from the grid's QueryModel through wholeText, which puts the beyond-range
 * text in place of a sum column that has no figure. shownText elides that text to the column's
 * width, and event() shows the whole text as a tooltip only when the two differ.
 */
#include "grid_footer.h"

#include "data_grid.h"
#include "grid_headers.h"
#include "query_model.h"

#include "store/money.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace widgets {

// The footer starts yellow; setColor replaces the colour and repaints.
GridFooter::GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid), m_color(colors::FooterYellow)
{
    setObjectName(QStringLiteral("footer"));
}

void GridFooter::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QHeaderView *header = m_grid->horizontalHeader();
    const QHeaderView *indicator = m_grid->verticalHeader();
    const int left = indicator->isVisible() ? indicator->width() : 0;
    const QColor line = GridHeader::lineColor();

    // Yellow under the columns only; past the last column the grid's own background.
    painter.fillRect(rect(), m_grid->palette().color(QPalette::Base));
    // header->length() is the total width of all sections and offset() is the horizontal scroll.
    // With left 14, columns totalling 300 and a scroll of 50, the yellow ends at 264, or at
    // width() if the footer is narrower.
    const int right = qMin(width(), left + header->length() - header->offset());
    painter.fillRect(QRect(left, 0, right - left, height()), m_color);
    if (left > 0) {
        const QRect corner(0, 0, left, height());
        // The corner under the row indicator takes the indicator's fixed colour only when that
        // header is a GridHeader; otherwise the base fill stays.
        if (const auto *fixed = qobject_cast<const GridHeader *>(indicator))
            painter.fillRect(corner, fixed->fixedColor());
        painter.setPen(line);
        painter.drawLine(corner.topRight(), corner.bottomRight());
    }
    painter.setPen(line);
    painter.drawLine(0, 0, width(), 0);

    const QueryModel *model = m_grid->queryModel();
    if (!model)
        return;
    // The clip keeps a column that is partly scrolled off to the left from painting over the
    // corner.
    painter.setClipRect(QRect(left, 0, width() - left, height()));
    // Walking in visual order follows the order in which columns are shown; each position is
    // turned into its logical index for the header and model lookups.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const int x = left + header->sectionViewportPosition(column);
        const int w = header->sectionSize(column);
        // Columns lying wholly outside the footer are skipped.
        if (x + w < left || x > width())
            continue;
        // The cell starts at y 1 so the top border line stays visible.
        const QRect cell(x, 1, w, height() - 1);
        painter.setPen(line);
        painter.drawLine(cell.right(), 0, cell.right(), height());
        const QString text = shownText(column);
        if (text.isEmpty())
            continue;
        // Sums are right-aligned like numbers; every other footer text sits on the left.
        const bool sum = model->settings(column).footer == FooterKind::Sum;
        painter.setPen(Qt::black);
        painter.drawText(cell.adjusted(Margin, 0, -Margin, 0),
                         (sum ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
    }
}

QString GridFooter::beyondRangeText()
{
    return QStringLiteral("超出范围");
}

bool GridFooter::isBeyondRange(int column) const
{
    // A sum column without a figure: its sum is more than Money can hold.
    const QueryModel *model = m_grid->queryModel();
    // The bounds check means that any column outside the model, including the -1 from columnAt, is
    // never beyond range. A sum column is beyond range when footerSum gives no figure.
    return model && column >= 0 && column < model->columnCount()
        && model->settings(column).footer == FooterKind::Sum && !model->footerSum(column);
}

QString GridFooter::wholeText(int column) const
{
    const QueryModel *model = m_grid->queryModel();
    if (!model || column < 0 || column >= model->columnCount())
        return {};
    return isBeyondRange(column) ? beyondRangeText() : model->footerText(column);
}

QString GridFooter::shownText(int column) const
{
    const QString text = wholeText(column);
    if (text.isEmpty())
        return {};
    // widthFor(QString()) is the two margins plus the one-pixel line. For an 80-pixel column with
    // Margin 4, room is 80 - 9 = 71; a negative room is clamped to 0.
    const int room = m_grid->horizontalHeader()->sectionSize(column) - widthFor(QString());
    return fontMetrics().elidedText(text, Qt::ElideRight, qMax(room, 0));
}

int GridFooter::widthFor(const QString &text) const
{
    // A margin on each side plus one pixel for the column's right-hand line.
    return fontMetrics().horizontalAdvance(text) + 2 * Margin + 1;
}

int GridFooter::columnAt(int x) const
{
    const QHeaderView *indicator = m_grid->verticalHeader();
    const int left = indicator->isVisible() ? indicator->width() : 0;
    // Over the indicator corner the result is -1; logicalIndexAt takes viewport coordinates, which
    // is why left is subtracted first.
    return x < left ? -1 : m_grid->horizontalHeader()->logicalIndexAt(x - left);
}

bool GridFooter::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const int column = columnAt(help->pos().x());
    const QString text = wholeText(column);
    // A beyond-range column always gets the overflow explanation as its tooltip, even when its
    // shown text fits.
    if (isBeyondRange(column))
        QToolTip::showText(help->globalPos(), store::MoneyOverflow::text(), this);
    else if (!text.isEmpty() && shownText(column) != text)
        QToolTip::showText(help->globalPos(), text, this);
    else
        QToolTip::hideText();
    // Tooltip events end here; returning true keeps QWidget from handling them again.
    return true;
}

} // namespace widgets
