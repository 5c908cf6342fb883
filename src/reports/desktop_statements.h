#pragma once

#include "store/connection.h"

#include <QDate>
#include <QString>

// What the desktop page sends, in the pages' dialect.
namespace reports::desktop_sql {

// The signature line of the settings row.
QString selectSignature();
// Borrowed, lent and balance summed over every account.
QString selectAccountSums();

// Income ("S") or expenditure ("Z") of the month of `today`.
QString thisMonthSum(const QDate &today, QChar fclass);
// The same for the month before; in January, December of the year before.
QString lastMonthSum(const QDate &today, QChar fclass);

// The five categories of a class with the largest totals of all time.
QString topExpenditure();
QString topIncome();

// Stores the signature exactly as typed: the text goes in as a parameter.
QString updateSignature();
store::Params signatureParams(const QString &text);

} // namespace reports::desktop_sql
