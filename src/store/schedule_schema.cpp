#include "schedule_schema.h"

#include "connection.h"
#include "transaction.h"

namespace store {

// s_schedule: one row per repeating entry or bill reminder. The entry it books is
// described as the editor saves one (class, category, member, account, amount, note).
// When it falls: q_unit 'D' every day, 'W' every week on weekday q_day (1 Monday ..
// 7 Sunday), 'M' every month on day q_day (0 the last day of the month), 'Y' every
// year on month q_month, day q_day (a day beyond the month's end is its last day).
// From q_start until q_end, or q_count times, or for ever when both are NULL.
// q_index counts the occurrences settled from the start; q_next is the date of
// occurrence q_index (NULL once the rule has ended) and q_due the day it is to be
// handled (q_next less q_ahead days for a reminder), kept by the program so that the
// check at start-up reads only the rules due.
//
// s_schedule_done: each occurrence booked, skipped or dealt with as a reminder, by
// rule and date, written in the same transaction as its entry, so none is booked twice.
void addScheduleTables(Connection &connection)
{
    connection.execNative(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS s_schedule (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  f_class TEXT NOT NULL CONSTRAINT \"f_class is not S or Z\" CHECK (f_class IN "
        "('S','Z')),\n"
        "  f_fenleiid INTEGER NOT NULL,\n"
        "  s_userid INTEGER,\n"
        "  s_zhanghuid INTEGER,\n"
        "  s_jine MONEY NOT NULL CONSTRAINT \"s_jine is not a number\" CHECK (typeof(s_jine) IN "
        "('integer','real')),\n"
        "  s_other TEXT COLLATE NOCASE CONSTRAINT \"s_other is longer than 250 characters\" "
        "CHECK (length(s_other) <= 250),\n"
        "  q_unit TEXT NOT NULL CONSTRAINT \"q_unit is not D, W, M or Y\" CHECK (q_unit IN "
        "('D','W','M','Y')),\n"
        "  q_day INTEGER NOT NULL DEFAULT 0,\n"
        "  q_month INTEGER NOT NULL DEFAULT 0,\n"
        "  q_start DATE NOT NULL CONSTRAINT \"q_start is not a date\" CHECK (q_start = "
        "date(q_start, '+0 days')),\n"
        "  q_end DATE CONSTRAINT \"q_end is not a date\" CHECK (q_end IS NULL OR q_end = "
        "date(q_end, '+0 days')),\n"
        "  q_count INTEGER CONSTRAINT \"q_count is not positive\" CHECK (q_count IS NULL OR "
        "q_count > 0),\n"
        "  q_paused INTEGER NOT NULL DEFAULT 0,\n"
        "  q_confirm INTEGER NOT NULL DEFAULT 0,\n"
        "  q_remind INTEGER NOT NULL DEFAULT 0,\n"
        "  q_ahead INTEGER NOT NULL DEFAULT 0 CONSTRAINT \"q_ahead is negative\" CHECK "
        "(q_ahead >= 0),\n"
        "  q_index INTEGER NOT NULL DEFAULT 0,\n"
        "  q_next DATE,\n"
        "  q_due DATE,\n"
        "  j_id INTEGER\n"
        ");\n"
        "CREATE INDEX IF NOT EXISTS s_schedule_due ON s_schedule (q_due) WHERE q_paused = 0;\n"
        "CREATE TABLE IF NOT EXISTS s_schedule_done (\n"
        "  q_id INTEGER NOT NULL,\n"
        "  q_date DATE NOT NULL,\n"
        "  q_how TEXT NOT NULL CONSTRAINT \"q_how is not B, S or R\" CHECK (q_how IN "
        "('B','S','R')),\n"
        "  s_id INTEGER,\n"
        "  PRIMARY KEY (q_id, q_date)\n"
        ");\n"));
}

void clearScheduleTables(Connection &connection)
{
    Transaction transaction(connection);
    connection.exec(QStringLiteral("delete from s_schedule_done"));
    connection.exec(QStringLiteral("delete from s_schedule"));
    transaction.commit();
}

} // namespace store
