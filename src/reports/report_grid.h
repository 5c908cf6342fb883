#pragma once

#include <QString>
#include <QStringList>

namespace store {
class Query;
}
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

// Throws store::MoneyOverflow when a value of one of the amount fields is beyond what
// money holds (only amounts entered around the program make one): its cell and sum
// then show no figure, and the user is told why instead of being shown a wrong one.
void checkAmounts(const store::Query &query, const QStringList &fields);

} // namespace reports
