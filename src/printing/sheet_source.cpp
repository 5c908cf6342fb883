#include "sheet_source.h"

#include <cstdio>

namespace printing {

QString sheetDateText(const QDate &day)
{
    if (!day.isValid())
        return {};
    // Without parsing a format for every cell.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return QString::fromLatin1(text);
}

QString sheetAmountText(store::Money amount)
{
    // Two decimals unless the amount has more.
    return amount.units() % 100 == 0 ? amount.toFixed(2) : amount.toPlainString();
}

} // namespace printing
