/*
 * Gives schedule tests a temporary book, on the file engine unless told otherwise. It offers
 * helpers to look up a category id, build a monthly rent rule of 3000, and count or list what
 * rules booked in s_shouru and recorded in s_schedule_done. Every helper runs through db(), so
 * each one needs the database to be open.
 */
#pragma once

#include "engine_param.h"
#include "schedule/schedule_book.h"
#include "store/connection.h"
#include "store/statements.h"
#include "temp_database.h"

#include <QVariant>
#include <gtest/gtest.h>

// A starter book (the file unless told) and helpers to make rules on it and read what
// they booked.
class ScheduleFixture : public ::testing::Test
{
protected:
    explicit ScheduleFixture(testsupport::Engine engine = testsupport::Engine::File)
        : database(engine)
    {
    }

    store::Connection &db() { return database.db(); }

    // A second-level category of the class by name.
    qint64 category(const QString &name)
    {
        store::PreparedStatement s(db(),
                                   QStringLiteral("select id from s_fenlei where f_name = :n"),
                                   {{QStringLiteral("n"), name}});
        // An unknown name fails the test, and the failure message names it.
        EXPECT_TRUE(s.step()) << name.toStdString();
        return s.value(0).toLongLong();
    }

    // A monthly rent of 3000 on the given day, from `start`.
    schedule::Rule rent(const QDate &start, int day = 1)
    {
        schedule::Rule rule;
        rule.entryClass = store::EntryClass::Expenditure;
        rule.categoryId = category(QStringLiteral("房租"));
        rule.memberId = 1;
        rule.accountId = 1;
        // 3000 whole units, scaled by Money::Scale into the stored unit.
        rule.amount = store::Money::fromUnits(3000 * store::Money::Scale);
        rule.note = QStringLiteral("房租");
        rule.unit = schedule::Unit::Month;
        rule.day = day;
        rule.start = start;
        return rule;
    }

    qint64 scalar(const QString &sql, const store::Params &params = {})
    {
        store::PreparedStatement s(db(), sql, params);
        // -1 when the query returns no row, so a missing row never passes as a count of 0.
        return s.step() ? s.value(0).toLongLong() : -1;
    }
    qint64 entries() { return scalar(QStringLiteral("select count(*) from s_shouru")); }
    qint64 records() { return scalar(QStringLiteral("select count(*) from s_schedule_done")); }
    QList<QDate> entryDates()
    {
        store::PreparedStatement s(
            db(), QStringLiteral("select s_date from s_shouru order by s_date"), {});
        QList<QDate> dates;
        // Dates come back in ascending order, so a test can compare whole lists.
        while (s.step())
            dates << s.value(0).toDate();
        return dates;
    }

    testsupport::TempDatabase database;
};
