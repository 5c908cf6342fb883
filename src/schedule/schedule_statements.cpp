/*
 * Builds every SQL statement for repeating-entry rules, their settled occurrences and the entries
 * they book, each as text with named values. All rule reads share RuleColumns, and insertRule and
 * updateRule share ruleParams, so a rule is read and written with the same columns. Invalid dates
 * and non-positive counts go to the database as NULL. Rules live in s_schedule, settled
 * occurrences in s_schedule_done, and booked entries go into s_shouru.
 */
#include "schedule_statements.h"

using namespace Qt::StringLiterals;

namespace schedule::statements {
namespace {

// Columns are read back by position, so their order must not change. The left join still returns a
// rule whose category row is gone, with a null name. The trailing space lets each caller append
// its own where clause.
const QString RuleColumns
    = u"select r.id, r.f_class, r.f_fenleiid, r.s_userid, r.s_zhanghuid, r.s_jine, r.s_other, "
      u"r.q_unit, r.q_day, r.q_month, r.q_start, r.q_end, r.q_count, r.q_paused, r.q_confirm, "
      u"r.q_remind, r.q_ahead, r.q_index, r.j_id, c.f_name from s_schedule as r left join "
      u"s_fenlei as c on c.id = r.f_fenleiid "_s;

QVariant dateOrNull(const QDate &d)
{
    // An invalid QDate becomes NULL, so a rule with no end or no next date stores nothing rather
    // than an invalid date.
    return d.isValid() ? QVariant(d) : QVariant();
}

store::Params ruleParams(const Rule &rule)
{
    // The unit is stored as the single UTF-16 character whose code is the enum's value. The next
    // and due dates are worked out from the rule when it is bound, so the stored dates always
    // match the rule as written.
    return {{u"cls"_s, store::letter(rule.entryClass)},
            {u"fenlei"_s, rule.categoryId},
            {u"user"_s, rule.memberId},
            {u"zhanghu"_s, rule.accountId},
            {u"jine"_s, QVariant::fromValue(rule.amount)},
            {u"other"_s, rule.note},
            {u"unit"_s, QString(QChar(char16_t(rule.unit)))},
            {u"day"_s, rule.day},
            {u"month"_s, rule.month},
            {u"start"_s, rule.start},
            {u"end"_s, dateOrNull(rule.end)},
            {u"count"_s, rule.count > 0 ? QVariant(rule.count) : QVariant()},
            {u"paused"_s, rule.paused ? 1 : 0},
            {u"confirm"_s, rule.confirm ? 1 : 0},
            {u"remind"_s, rule.remindOnly ? 1 : 0},
            {u"ahead"_s, rule.daysAhead},
            {u"idx"_s, rule.index},
            {u"next"_s, dateOrNull(nextDate(rule))},
            {u"due"_s, dateOrNull(dueDate(rule))},
            {u"loan"_s, rule.loanId ? QVariant(*rule.loanId) : QVariant()}};
}

} // namespace

store::Statement dueRules(const QDate &today)
{
    // Comparing a NULL q_due with today is never true in SQL, so a rule without a due date is
    // never returned. Ordering by due date and then id gives the earliest first, with a fixed
    // order on ties.
    return {RuleColumns + u"where r.q_paused = 0 and r.q_due <= :today order by r.q_due, r.id"_s,
            {{u"today"_s, today}}};
}

store::Statement rulesOfClass(store::EntryClass entryClass)
{
    return {RuleColumns + u"where r.f_class = :cls order by r.id"_s,
            {{u"cls"_s, store::letter(entryClass)}}};
}

store::Statement ruleById(qint64 id)
{
    return {RuleColumns + u"where r.id = :id"_s, {{u"id"_s, id}}};
}

store::Statement rulesOfLoan(qint64 loanId)
{
    return {RuleColumns + u"where r.j_id = :loan order by r.id"_s, {{u"loan"_s, loanId}}};
}

store::Statement insertRule(const Rule &rule)
{
    return {u"insert into s_schedule (f_class, f_fenleiid, s_userid, s_zhanghuid, s_jine, "
            u"s_other, q_unit, q_day, q_month, q_start, q_end, q_count, q_paused, q_confirm, "
            u"q_remind, q_ahead, q_index, q_next, q_due, j_id) values (:cls, :fenlei, :user, "
            u":zhanghu, :jine, :other, :unit, :day, :month, :start, :end, :count, :paused, "
            u":confirm, :remind, :ahead, :idx, :next, :due, :loan)"_s,
            ruleParams(rule)};
}

store::Statement updateRule(const Rule &rule)
{
    store::Params params = ruleParams(rule);
    // The update binds the same values as the insert, plus the id for its where clause.
    params.insert(u"id"_s, rule.id);
    return {u"update s_schedule set f_class = :cls, f_fenleiid = :fenlei, s_userid = :user, "
            u"s_zhanghuid = :zhanghu, s_jine = :jine, s_other = :other, q_unit = :unit, "
            u"q_day = :day, q_month = :month, q_start = :start, q_end = :end, q_count = :count, "
            u"q_paused = :paused, q_confirm = :confirm, q_remind = :remind, q_ahead = :ahead, "
            u"q_index = :idx, q_next = :next, q_due = :due, j_id = :loan where id = :id"_s,
            params};
}

store::Statement updateProgress(qint64 id, int index, const QDate &next, const QDate &due)
{
    // Only the progress columns change, leaving the rest of the rule as it is.
    return {u"update s_schedule set q_index = :idx, q_next = :next, q_due = :due where id = :id"_s,
            {{u"idx"_s, index},
             {u"next"_s, dateOrNull(next)},
             {u"due"_s, dateOrNull(due)},
             {u"id"_s, id}}};
}

store::Statement setPaused(qint64 id, bool paused)
{
    return {u"update s_schedule set q_paused = :paused where id = :id"_s,
            {{u"paused"_s, paused ? 1 : 0}, {u"id"_s, id}}};
}

store::Statement deleteRule(qint64 id)
{
    // Only the rule row goes; its rows in s_schedule_done stay until deleteDone runs.
    return {u"delete from s_schedule where id = :id"_s, {{u"id"_s, id}}};
}

store::Statement deleteDone(qint64 id)
{
    return {u"delete from s_schedule_done where q_id = :id"_s, {{u"id"_s, id}}};
}

store::Statement doneDates(qint64 ruleId, const QDate &from)
{
    // The lower bound is inclusive: an occurrence settled on `from` is returned.
    return {u"select q_date from s_schedule_done where q_id = :id and q_date >= :from"_s,
            {{u"id"_s, ruleId}, {u"from"_s, from}}};
}

store::Statement lastDone(qint64 ruleId)
{
    // An aggregate always yields one row, whose value is NULL when nothing has been settled yet.
    return {u"select max(q_date) as last from s_schedule_done where q_id = :id"_s,
            {{u"id"_s, ruleId}}};
}

store::Statement insertDone(qint64 ruleId, const QDate &date, QChar how, const QVariant &entryId)
{
    // The entry id is a QVariant, so an occurrence with no booked entry can bind NULL.
    return {
        u"insert into s_schedule_done (q_id, q_date, q_how, s_id) values (:id, :date, :how, "
        u":entry)"_s,
        {{u"id"_s, ruleId}, {u"date"_s, date}, {u"how"_s, QString(how)}, {u"entry"_s, entryId}}};
}

store::Statement categoriesOfClass(store::EntryClass entryClass)
{
    // The self-join returns only categories whose parent carries the class, ordered by parent and
    // then by child, so the list stays grouped under each top category.
    return {u"select c.id, c.f_name from s_fenlei as c inner join s_fenlei as p on c.f_id = "
            u"p.id where p.f_class = :cls order by p.id, c.id"_s,
            {{u"cls"_s, store::letter(entryClass)}}};
}

store::Statement insertEntry(const Rule &rule, const store::Money &amount, const QDate &date)
{
    // The amount is passed separately from rule.amount, so the booked entry may differ from the
    // rule's amount.
    return {u"insert into s_shouru (f_fenleiid,s_jine,s_userid, s_other, s_zhanghuid,s_date,"
            u"f_class) values (:fenlei,:jine,:user,:other,:zhanghu,:date,:cls)"_s,
            {{u"fenlei"_s, rule.categoryId},
             {u"jine"_s, QVariant::fromValue(amount)},
             {u"user"_s, rule.memberId},
             {u"other"_s, rule.note},
             {u"zhanghu"_s, rule.accountId},
             {u"date"_s, date},
             {u"cls"_s, store::letter(rule.entryClass)}}};
}

} // namespace schedule::statements
