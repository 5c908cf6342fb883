#pragma once

#include "store/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

// The program's fixed formats for dates, times and amounts. They never come from
// the user's locale, so a statement or a printed list reads the same everywhere.
namespace widgets::formats {

inline constexpr char16_t DatePattern[] = u"yyyy-MM-dd";
inline constexpr char16_t TimePattern[] = u"hh:mm:ss";
inline constexpr char16_t DateTimePattern[] = u"yyyy-MM-dd hh:mm:ss";

QString date(const QDate &value);         // "2012-01-01"; "" for an invalid date
QString time(const QTime &value);         // "08:05:09"
QString dateTime(const QDateTime &value); // "2012-01-01 08:05:09"
QDate parseDate(const QString &text);     // "yyyy-MM-dd" (a trailing time is ignored)

// "￥#.00": the yuan sign, integer digits only where the value has them, always two
// decimals rounded half away from zero, no grouping: ￥512.50, ￥.50, ￥.00.
// Negative amounts put the sign first: -￥12.50, -￥.50.
QString money(store::Money value);
// The same for a field value; NULL (or anything not a number) gives "".
QString money(const QVariant &value);

// The currency form of plain amount cells: like money() but keeping the leading
// zero (￥0.50, ￥12.00, -￥3.20).
QString currency(store::Money value);
QString currency(const QVariant &value);

// The general number format: up to 15 significant digits, no grouping, no trailing
// zeros, '-' for negatives: 12, 0.5, -3.25, 0.1 (not 0.1000000000000001). Values
// of 1e15 and more, or below 1e-5, are written in scientific form (1E15, 1.5E-7).
QString general(double value);
QString general(store::Money value); // exact: every decimal the amount has
QString general(const QVariant &value);

// An amount typed by a user: blanks around it, an optional leading yuan sign (￥ or ¥),
// full-width digits, point and minus as typed by Chinese input methods. Empty for
// text that is not a plain decimal with at most four decimals.
std::optional<store::Money> parseAmount(const QString &text);

} // namespace widgets::formats
