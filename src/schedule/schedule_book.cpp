/*
 * Stores repeating-entry rules and settles their occurrences against a record of settled dates,
 * each kept per rule and date with a letter: B booked (with the entry id), S skipped, R a reminder
 * dealt with. A rule's index counts occurrences from its start; advance pushes it past a run of
 * recorded dates and writes it with the next and due dates. checkDue books the rules that book
 * themselves and lists the rest, while bookOccurrence, skipOccurrence and markReminded settle one
 * listed occurrence through settle. Writes that belong together run under one store::Transaction.
 */
#include "schedule_book.h"

#include "schedule_statements.h"
#include "store/connection.h"
#include "store/schedule_schema.h"
#include "store/store_error.h"
#include "store/transaction.h"

#include <algorithm>

namespace schedule {
namespace {

// Both an invalid and a null value, such as a rule with no loan, give no id.
std::optional<qint64> optionalId(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

// Column order is fixed by the statement: 0 the id through 18 the loan, then 19 the category name.
// An empty unit letter reads as a month rule, and an amount that does not convert reads as a
// default Money.
std::vector<RuleRow> readRules(store::Connection &db, const store::Statement &statement)
{
    store::PreparedStatement s(db, statement);
    std::vector<RuleRow> rows;
    while (s.step()) {
        RuleRow row;
        Rule &r = row.rule;
        r.id = s.value(0).toLongLong();
        r.entryClass = store::entryClassFromLetter(s.value(1).toString());
        r.categoryId = s.value(2).toLongLong();
        r.memberId = s.value(3);
        r.accountId = s.value(4);
        r.amount = store::Money::fromVariant(s.value(5)).value_or(store::Money());
        r.note = s.value(6).toString();
        const QString unit = s.value(7).toString();
        r.unit = unit.isEmpty() ? Unit::Month : Unit(unit.at(0).unicode());
        r.day = s.value(8).toInt();
        r.month = s.value(9).toInt();
        r.start = s.value(10).toDate();
        r.end = s.value(11).toDate();
        r.count = s.value(12).toInt();
        r.paused = s.value(13).toInt() != 0;
        r.confirm = s.value(14).toInt() != 0;
        r.remindOnly = s.value(15).toInt() != 0;
        r.daysAhead = s.value(16).toInt();
        r.index = s.value(17).toInt();
        r.loanId = optionalId(s.value(18));
        row.categoryName = s.value(19).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

QSet<QDate> doneSince(store::Connection &db, qint64 id, const QDate &from)
{
    store::PreparedStatement s(db, statements::doneDates(id, from));
    QSet<QDate> dates;
    while (s.step())
        dates.insert(s.value(0).toDate());
    return dates;
}

QDate lastDone(store::Connection &db, qint64 id)
{
    store::PreparedStatement s(db, statements::lastDone(id));
    return s.step() ? s.value(0).toDate() : QDate();
}

// Moves the rule's index past the occurrences settled (`done`: the record from its
// index on) and stores where it stands.
void advance(store::Connection &db, Rule &rule, const QSet<QDate> &done)
{
    // Stops at the first occurrence not in `done` or outside the end or count: with index 2 and
    // dates 2 and 3 recorded the index becomes 4; recorded dates after a gap do not move it.
    while (withinLimits(rule, rule.index) && done.contains(occurrence(rule, rule.index)))
        ++rule.index;
    db.exec(statements::updateProgress(rule.id, rule.index, nextDate(rule), dueDate(rule)));
}

void advance(store::Connection &db, Rule &rule)
{
    const QDate from = occurrence(rule, rule.index);
    // An ended rule (no valid occurrence at its index) advances over an empty set, which keeps the
    // index and only rewrites its progress.
    advance(db, rule, from.isValid() ? doneSince(db, rule.id, from) : QSet<QDate>());
}

// The unsettled occurrences of a rule up to `today` (for a reminder: whose date less
// the days ahead has come), at most `limit`.
std::vector<Occurrence> dueOf(store::Connection &db, const RuleRow &row, const QDate &today,
                              int limit)
{
    const Rule &rule = row.rule;
    std::vector<Occurrence> due;
    const QDate from = occurrence(rule, rule.index);
    if (!from.isValid())
        return due;
    // A reminder reaches ahead: with 3 days ahead, on 05-07 an occurrence on 05-10 is already
    // listed.
    const QDate last = rule.remindOnly ? today.addDays(rule.daysAhead) : today;
    const QSet<QDate> done = doneSince(db, rule.id, from);
    for (int n = rule.index; int(due.size()) < limit && withinLimits(rule, n); ++n) {
        const QDate date = occurrence(rule, n);
        if (date > last)
            break;
        // A settled date is passed over but the loop goes on; it ends at the limit, the end or
        // count, or the first date after `last`.
        if (!done.contains(date))
            due.push_back({row, date});
    }
    return due;
}

bool settle(store::Connection &db, const Occurrence &occurrence, QChar how,
            const store::Money &amount)
{
    store::Transaction transaction(db);
    // The rule is read again under the transaction; a deleted rule or a date already recorded
    // returns false with nothing written.
    std::vector<RuleRow> rows = readRules(db, statements::ruleById(occurrence.row.rule.id));
    if (rows.empty())
        return false;
    Rule &rule = rows.front().rule;
    if (doneSince(db, rule.id, occurrence.date).contains(occurrence.date))
        return false;
    QVariant entryId;
    // Only booking writes an entry, at the given amount, and keeps its id in the record; S and R
    // record the date alone.
    if (how == u'B') {
        db.exec(statements::insertEntry(rule, amount, occurrence.date));
        entryId = db.lastInsertId();
    }
    db.exec(statements::insertDone(rule.id, occurrence.date, how, entryId));
    advance(db, rule);
    transaction.commit();
    return true;
}

} // namespace

std::vector<RuleRow> rulesOfClass(store::Connection &db, store::EntryClass entryClass)
{
    return readRules(db, statements::rulesOfClass(entryClass));
}

std::vector<RuleRow> rulesOfLoan(store::Connection &db, qint64 loanId)
{
    return readRules(db, statements::rulesOfLoan(loanId));
}

std::optional<RuleRow> findRule(store::Connection &db, qint64 id)
{
    std::vector<RuleRow> rows = readRules(db, statements::ruleById(id));
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

qint64 addRule(store::Connection &db, Rule rule, std::optional<BookedEntry> booked)
{
    if (!rule.isValid())
        throw store::StoreError(store::StoreError::Kind::Usage,
                                QStringLiteral("周期账目的设置不完整。"));
    store::Transaction transaction(db);
    rule.index = 0;
    db.exec(statements::insertRule(rule));
    rule.id = db.lastInsertId();
    if (booked && booked->date.isValid()) {
        // Walks occurrences only up to the booked date: monthly on day 5 from 2024-01-01 with an
        // entry on 2024-01-05 matches at n 0, is recorded as booked and moves the index to 1; a
        // date between occurrences records nothing.
        for (int n = 0; withinLimits(rule, n) && occurrence(rule, n) <= booked->date; ++n) {
            if (occurrence(rule, n) == booked->date) {
                db.exec(statements::insertDone(rule.id, booked->date, u'B', booked->entryId));
                advance(db, rule);
                break;
            }
        }
    }
    transaction.commit();
    return rule.id;
}

int bookDueOf(store::Connection &db, qint64 id, const QDate &today)
{
    store::Transaction transaction(db);
    // Read under the transaction, which keeps another member's program from changing
    // the rule until the commit.
    const std::optional<RuleRow> row = findRule(db, id);
    // A missing, paused, confirming or reminding rule books nothing and returns 0.
    if (!row || row->rule.paused || row->rule.confirm || row->rule.remindOnly)
        return 0;
    int booked = 0;
    for (const Occurrence &o : dueOf(db, *row, today, CatchUpLimit))
        booked += settle(db, o, u'B', row->rule.amount) ? 1 : 0;
    transaction.commit();
    return booked;
}

std::vector<std::pair<qint64, QString>> categoriesOfClass(store::Connection &db,
                                                          store::EntryClass entryClass)
{
    store::PreparedStatement s(db, statements::categoriesOfClass(entryClass));
    std::vector<std::pair<qint64, QString>> list;
    while (s.step())
        list.emplace_back(s.value(0).toLongLong(), s.value(1).toString());
    return list;
}

void changeRule(store::Connection &db, Rule rule)
{
    if (!rule.isValid())
        throw store::StoreError(store::StoreError::Kind::Usage,
                                QStringLiteral("周期账目的设置不完整。"));
    store::Transaction transaction(db);
    rule.index = 0;
    // Resetting to 0 first makes indexAfter count from the new start, so every occurrence of the
    // new frequency on or before the last recorded date is passed over; with no record the index
    // stays 0 and advance then steps over recorded dates that match.
    rule.index = indexAfter(rule, lastDone(db, rule.id));
    db.exec(statements::updateRule(rule));
    advance(db, rule);
    transaction.commit();
}

void setPaused(store::Connection &db, qint64 id, bool paused, const QDate &today)
{
    store::Transaction transaction(db);
    std::optional<RuleRow> row = findRule(db, id);
    if (!row)
        return;
    Rule &rule = row->rule;
    db.exec(statements::setPaused(id, paused));
    if (!paused && rule.paused) {
        // Resuming moves past yesterday or the last recorded date, whichever is later, so
        // occurrences before today are let go unrecorded and today's stays due. Pausing, or
        // resuming a rule not paused, only writes the flag.
        rule.index = indexAfter(rule, std::max(today.addDays(-1), lastDone(db, id)));
        advance(db, rule);
    }
    transaction.commit();
}

void deleteRule(store::Connection &db, qint64 id)
{
    store::Transaction transaction(db);
    db.exec(statements::deleteDone(id));
    db.exec(statements::deleteRule(id));
    transaction.commit();
}

DueCheck checkDue(store::Connection &db, const QDate &today)
{
    DueCheck check;
    // Most checks find nothing due, and leave without writing.
    if (readRules(db, statements::dueRules(today)).empty())
        return check;
    store::Transaction transaction(db);
    // Read again under the transaction: on a family server another member's program may
    // have booked, changed or paused the rules since, and keeps off them until the commit.
    const std::vector<RuleRow> rows = readRules(db, statements::dueRules(today));
    int listed = 0;
    for (const RuleRow &row : rows) {
        const Rule &rule = row.rule;
        // An entry of a deleted category would show on no page: the rule waits.
        if (row.categoryName.isEmpty()) {
            check.failures << QStringLiteral("%1 %2：分类已被删除，请修改这笔周期账目的分类")
                                  .arg(rule.note, rule.amount.toPlainString());
            continue;
        }
        if (rule.remindOnly || rule.confirm) {
            // Confirm and remind rules share one budget of CatchUpLimit across the whole check;
            // once it is spent dueOf gets a limit of zero and lists none.
            std::vector<Occurrence> due = dueOf(db, row, today, CatchUpLimit - listed);
            listed += int(due.size());
            auto &into = rule.remindOnly ? check.reminders : check.toConfirm;
            into.insert(into.end(), due.begin(), due.end());
            continue;
        }
        try {
            // The rule's entries with their record, and where it stands, or none of them.
            store::Transaction ruleBooking(db);
            Rule booking = rule;
            // `done` is read once and grown with each date booked here, so advance needs no second
            // read; `booking` is a copy because advance moves its index.
            QSet<QDate> done = doneSince(db, rule.id, occurrence(rule, rule.index));
            int booked = 0;
            // Each self-booking rule gets a full CatchUpLimit of its own, booked at the stored
            // amount, each entry followed by its B record.
            for (const Occurrence &o : dueOf(db, row, today, CatchUpLimit)) {
                db.exec(statements::insertEntry(rule, rule.amount, o.date));
                db.exec(statements::insertDone(rule.id, o.date, u'B', db.lastInsertId()));
                done.insert(o.date);
                ++booked;
            }
            advance(db, booking, done);
            ruleBooking.commit();
            check.booked += booked;
        } catch (const store::StoreError &e) {
            // One rule's refusal (a category since deleted) stops only that rule.
            check.failures << QStringLiteral("%1 %2：%3")
                                  .arg(row.categoryName, rule.amount.toPlainString(),
                                       QString::fromUtf8(e.what()));
        }
    }
    transaction.commit();
    // Only the confirmation list is sorted, by date with equal dates kept in rule order; reminders
    // stay in rule order.
    std::stable_sort(check.toConfirm.begin(), check.toConfirm.end(),
                     [](const Occurrence &a, const Occurrence &b) { return a.date < b.date; });
    return check;
}

std::vector<Occurrence> dueReminders(store::Connection &db, const QDate &today)
{
    std::vector<Occurrence> due;
    // Runs outside a transaction and writes nothing; each reminder rule adds up to CatchUpLimit
    // occurrences, then all are sorted by date.
    for (const RuleRow &row : readRules(db, statements::dueRules(today))) {
        if (!row.rule.remindOnly)
            continue;
        std::vector<Occurrence> some = dueOf(db, row, today, CatchUpLimit);
        due.insert(due.end(), some.begin(), some.end());
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Occurrence &a, const Occurrence &b) { return a.date < b.date; });
    return due;
}

bool bookOccurrence(store::Connection &db, const Occurrence &occurrence, const store::Money &amount)
{
    return settle(db, occurrence, u'B', amount);
}

bool skipOccurrence(store::Connection &db, const Occurrence &occurrence)
{
    return settle(db, occurrence, u'S', {});
}

bool markReminded(store::Connection &db, const Occurrence &occurrence)
{
    return settle(db, occurrence, u'R', {});
}

void deleteAllRules(store::Connection &db)
{
    store::clearScheduleTables(db);
}

} // namespace schedule
