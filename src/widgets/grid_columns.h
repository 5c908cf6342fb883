#pragma once

#include <QColor>
#include <QString>

namespace store {
class Query;
}

namespace widgets {

// The shared colours of the pages.
namespace colors {
inline const QColor SkyBlue(166, 202, 240);    // the current row
inline const QColor MoneyGreen(192, 220, 192); // fixed cells, income bars
inline const QColor FooterYellow(255, 255, 0); // footer rows
} // namespace colors

// How a cell value is shown.
enum class DisplayFormat {
    Auto,     // by the field: money as currency, dates as dates, numbers general
    Text,     // the value as text
    Money,    // "￥#.00": ￥512.50, ￥.50
    Currency, // ￥0.50: money with a leading zero
    General,  // plain decimal, up to 15 significant digits
    Date,     // yyyy-MM-dd
    DateTime, // yyyy-MM-dd hh:mm:ss (a date without time of day shows as a date)
};

// What the footer cell under a column holds.
enum class FooterKind { None, Text, Sum };

// The look and behaviour of one grid column. Settings are kept by field name, so
// they hold again after every reload of the query.
struct ColumnSettings
{
    QString title;  // empty: the field name
    int width = -1; // pixels; -1: the grid's default
    bool hidden = false;
    bool readOnly = false;
    DisplayFormat format = DisplayFormat::Auto;
    bool rowNumbers = false;        // shows 1, 2, 3 … instead of the value
    bool dateEditor = false;        // edited with a drop-down calendar (also for Date fields)
    bool inputMethodClosed = false; // the editor takes Latin keys only
    QColor background;              // fixed cell colour (invalid: none)

    FooterKind footer = FooterKind::None;
    QString footerText;                               // for FooterKind::Text
    DisplayFormat footerFormat = DisplayFormat::Auto; // for sums; Auto: the column's format

    // A lookup column's drop-down: names from this query's field.
    const store::Query *lookupSource = nullptr;
    QString lookupListField;
};

} // namespace widgets
