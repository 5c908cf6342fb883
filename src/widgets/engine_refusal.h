#pragma once

#include <QString>

namespace widgets {

// The caption users know a stored column by ("s_jine" → "金额"); a column the
// program does not show is named as it stands. "table.column" picks the table's
// own caption where one column name means different things in two tables.
QString fieldCaption(const QString &column);

// The program's own words for a refusal that the schema makes (not a number, not a
// date, empty, too long, a name already taken), naming the field; empty when the
// engine's text is not such a refusal.
QString refusalText(const QString &engineText);

} // namespace widgets
