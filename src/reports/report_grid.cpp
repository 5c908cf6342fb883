/*
 * Gives report grids their shared read-only look, sets column titles, widths, currency format and
 * footer sums, and throws store::MoneyOverflow when a query holds an amount beyond money's range.
 */
#include "report_grid.h"

#include "store/money.h"
#include "store/query.h"
#include "widgets/data_grid.h"

namespace reports {

void setUpReportGrid(widgets::DataGrid *grid)
{
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setShowGrid(true);
    grid->setRowHeight(20);
    grid->setFitToWidth(true);
    grid->setFooterColor(widgets::colors::FooterYellow);
    grid->setFooterVisible(true);
}

void setReportColumns(widgets::DataGrid *grid, const QList<ReportColumn> &columns,
                      const QString &totalUnder)
{
    for (const ReportColumn &c : columns) {
        // The settings are changed in place through this reference; applyColumns runs once after
        // every column is set.
        widgets::ColumnSettings &s = grid->column(c.field);
        if (!c.title.isEmpty())
            s.title = c.title;
        s.width = c.width;
        if (c.amount) {
            s.format = widgets::DisplayFormat::Currency;
            // Each amount column gets its own currency sum in the footer row.
            grid->setFooterSum(c.field, widgets::DisplayFormat::Currency);
        }
    }
    grid->setFooterText(totalUnder, QStringLiteral("总计："));
    grid->applyColumns();
}

void checkAmounts(const store::Query &query, const QStringList &fields)
{
    for (const QString &field : fields) {
        const int column = query.fieldIndex(field);
        // A field the query lacks gives column -1, so that field is skipped rather than failing.
        for (int row = 0; column >= 0 && row < query.recordCount(); ++row) {
            if (store::Money::isBeyondRange(query.value(row, column)))
                throw store::MoneyOverflow();
        }
    }
}

} // namespace reports
