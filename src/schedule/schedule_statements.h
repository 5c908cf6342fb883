#pragma once

#include "schedule_rule.h"
#include "store/statement.h"

#include <QDate>

// Every statement of repeating entries and bill reminders, values bound.
namespace schedule::statements {

// Every column of a rule, in the order readRule expects, with the category's name.
store::Statement dueRules(const QDate &today); // rules not paused whose due day has come
store::Statement rulesOfClass(store::EntryClass entryClass);
store::Statement ruleById(qint64 id);
store::Statement rulesOfLoan(qint64 loanId);

store::Statement insertRule(const Rule &rule);
store::Statement updateRule(const Rule &rule); // everything but the id
// The settled count and the dates kept for the check at start-up.
store::Statement updateProgress(qint64 id, int index, const QDate &next, const QDate &due);
store::Statement setPaused(qint64 id, bool paused);
store::Statement deleteRule(qint64 id);
store::Statement deleteDone(qint64 id);

// The record of settled occurrences. How: 'B' booked, 'S' skipped, 'R' a reminder dealt with.
store::Statement doneDates(qint64 ruleId, const QDate &from);
store::Statement lastDone(qint64 ruleId);
store::Statement insertDone(qint64 ruleId, const QDate &date, QChar how, const QVariant &entryId);

// The second-level categories of a class (by their top category's class), id and name.
store::Statement categoriesOfClass(store::EntryClass entryClass);

// The entry booked, as the entry editor saves one.
store::Statement insertEntry(const Rule &rule, const store::Money &amount, const QDate &date);

} // namespace schedule::statements
