/*
 * Holds toolbar and column-width helpers for the accounts pages; widenToFitText measures each
 * named column's footer and every cell with the grid's font, only ever widening, and pays for it
 * from one donor column.
 */
#include "page_parts.h"

#include "store/query.h"
#include "widgets/data_grid.h"

#include <QFontMetrics>
#include <QPushButton>

namespace accounts {

QPushButton *toolButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumSize(64, 26);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void widenToFitText(widgets::DataGrid *grid, const QStringList &columns, const QString &donor,
                    int donorMinimum)
{
    const store::Query *query = grid->query();
    // Without a query there are no cells to measure, and the widths stay as set.
    if (!query)
        return;
    const QFontMetrics metrics(grid->font());
    constexpr int Padding = 8;
    int added = 0;
    for (const QString &column : columns) {
        widgets::ColumnSettings &s = grid->column(column);
        int need = metrics.horizontalAdvance(grid->footerText(column)) + Padding;
        for (int row = 0; row < query->recordCount(); ++row)
            need = qMax(need, metrics.horizontalAdvance(grid->cellText(row, column)) + Padding);
        // Example: a column set to 60 whose widest text measures 70 needs 78, adding 18; a donor
        // of 130 drops to 112, but never below donorMinimum.
        if (need > s.width) {
            added += need - s.width;
            s.width = need;
        }
    }
    widgets::ColumnSettings &d = grid->column(donor);
    d.width = qMax(donorMinimum, d.width - added);
    grid->applyColumns();
}

} // namespace accounts
