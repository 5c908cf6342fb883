#pragma once

#include <QString>
#include <QStringList>

namespace widgets {
class DataGrid;
}

namespace reports {

// The look the report grids share: read-only, whole rows, a yellow footer row.
void setUpReportGrid(widgets::DataGrid *grid);

// Columns of a report grid with their widths and amount columns; "总计：" under
// `totalUnder` and sums under every amount column. The grid shares its width among
// the columns in proportion.
struct ReportColumn
{
    QString field;
    QString title; // empty: the field name
    int width;
    bool amount = false;
};
void setReportColumns(widgets::DataGrid *grid, const QList<ReportColumn> &columns,
                      const QString &totalUnder);

} // namespace reports
