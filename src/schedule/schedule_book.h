#pragma once

#include "schedule_rule.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace store {
class Connection;
}

namespace schedule {

// A rule as the lists show it: with its category's name.
struct RuleRow
{
    Rule rule;
    QString categoryName;
};

// One occurrence of a rule that is due (to book, to confirm, or to remind of).
struct Occurrence
{
    RuleRow row;
    QDate date;
};

// The most occurrences one check books or lists; a longer catch-up goes on at the next
// check, so a long-closed book costs one bounded list, never an endless one.
constexpr int CatchUpLimit = 1000;

std::vector<RuleRow> rulesOfClass(store::Connection &db, store::EntryClass entryClass);
std::vector<RuleRow> rulesOfLoan(store::Connection &db, qint64 loanId);
std::optional<RuleRow> findRule(store::Connection &db, qint64 id);

// An entry already saved on one of a new rule's dates (the entry the rule was made of).
struct BookedEntry
{
    QDate date;
    qint64 entryId = 0;
};

// Stores a new rule; its first occurrence is the first on or after its start. An
// entry already saved on one of its dates counts as that occurrence. The id.
qint64 addRule(store::Connection &db, Rule rule, std::optional<BookedEntry> booked = {});
// Stores a changed rule. Occurrences on or before the last one settled are never
// offered again, whatever the new start or frequency.
void changeRule(store::Connection &db, Rule rule);
// Pausing books nothing until resumed; resuming lets go what fell due while paused
// (before `today`).
void setPaused(store::Connection &db, qint64 id, bool paused, const QDate &today);
// The rule and its record go together.
void deleteRule(store::Connection &db, qint64 id);

// What a check found.
struct DueCheck
{
    int booked = 0;
    std::vector<Occurrence> toConfirm; // rules with 提醒我确认, oldest first
    std::vector<Occurrence> reminders; // bill reminders due or overdue
    QStringList failures;              // rules that could not be booked, with why
};

// Books what has fallen due of one rule that books itself (not paused, not asking
// first, not a reminder); the number booked.
int bookDueOf(store::Connection &db, qint64 id, const QDate &today);
// The second-level categories of a class: id and name, for choosing one.
std::vector<std::pair<qint64, QString>> categoriesOfClass(store::Connection &db,
                                                          store::EntryClass entryClass);

// Books every due occurrence of the rules that book themselves (each entry with its
// record in one transaction) and lists those to confirm and the reminders due.
DueCheck checkDue(store::Connection &db, const QDate &today);
// The bill reminders due on `today` (their date less the days ahead has come).
std::vector<Occurrence> dueReminders(store::Connection &db, const QDate &today);

// Settles one occurrence; false when it was settled already (nothing written).
// Booking writes the entry (with `amount`) and the record in one transaction.
bool bookOccurrence(store::Connection &db, const Occurrence &occurrence,
                    const store::Money &amount);
bool skipOccurrence(store::Connection &db, const Occurrence &occurrence);
// A reminder dealt with (its entry booked by hand, or let go).
bool markReminded(store::Connection &db, const Occurrence &occurrence);

// The wipe: every rule and its record.
void deleteAllRules(store::Connection &db);

} // namespace schedule
