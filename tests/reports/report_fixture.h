// A hosted report page on a starter database with members and entries of the
// test's own, the clock on 15 June 2026, and the ways a test reads a report page:
// grid rows, footers, chart bars.
#pragma once

#include "hosted_page.h"
#include "store/class_letter.h"
#include "store/query.h"
#include "widgets/data_grid.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// googletest prints values in failed assertions through a PrintTo overload found for the type, so
// QString cells, footers and labels show as quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace reporttest {

using namespace Qt::StringLiterals;
using Rows = std::vector<std::vector<QString>>;

// Hosts a report page on a test database and gives the test ways to seed members, categories and
// entries and to read the page's grids and charts.
template<typename Page> class ReportFixture : public testsupport::HostedPage<Page>
{
protected:
    using Base = testsupport::HostedPage<Page>;

    // The page is hosted on the file engine unless told otherwise. db binds to the hosted
    // database's connection, so every helper writes where the page reads. The fixed clock makes
    // pages that default a range to today see 15 June 2026.
    explicit ReportFixture(testsupport::Engine engine = testsupport::Engine::File)
        : Base(engine), db(this->database.db())
    {
        this->clock.set(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    }

    // Opens the page and lets its timers and deferred work run.
    Page &open()
    {
        Page &opened = Base::open();
        // Opening alone leaves the page's timers and deferred refreshes pending, so reads made
        // right after open() would find grids not yet filled.
        settle();
        return opened;
    }

    // Names are not checked for uniqueness here; the id comes from the connection's last insert.
    qint64 member(const QString &name)
    {
        db.exec(u"insert into s_user (sys_name) values (:n)"_s, {{u"n"_s, name}});
        return db.lastInsertId();
    }

    qint64 categoryId(const QString &name)
    {
        store::Query q(db);
        q.setSql(u"select id from s_fenlei where f_name=:n"_s);
        q.setParameter(u"n"_s, name);
        q.open();
        // A missing name is a non-fatal failure that carries the name, and -1 is returned so the
        // test still runs; with duplicate names, the first row's id is used.
        EXPECT_FALSE(q.isEmpty()) << name.toStdString();
        return q.isEmpty() ? -1 : q.field(0).asInteger();
    }

    qint64 category(const QString &name, qint64 parent, store::EntryClass entryClass)
    {
        // store::letter turns the entry class into the letter stored in f_class. A parent of 0
        // makes a top category.
        db.exec(u"insert into s_fenlei (f_id,f_class,f_name) values (:p,:c,:n)"_s,
                {{u"p"_s, parent}, {u"c"_s, store::letter(entryClass)}, {u"n"_s, name}});
        return db.lastInsertId();
    }

    // An entry of a second-level category (by id), booked to account 1.
    void entry(qint64 categoryId, double amount, const QDate &day, qint64 memberId = 1,
               const QString &note = {})
    {
        // Every entry is booked to account 1; note may be empty.
        db.exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,s_other) "
                u"values (:c,:a,:u,1,:d,:o)"_s,
                {{u"c"_s, categoryId},
                 {u"a"_s, amount},
                 {u"u"_s, memberId},
                 {u"d"_s, day},
                 {u"o"_s, note}});
    }
    void entry(const QString &categoryName, double amount, const QDate &day, qint64 memberId = 1)
    {
        // An unknown name still inserts an entry, with category -1, after categoryId has already
        // failed the test.
        entry(categoryId(categoryName), amount, day, memberId);
    }

    qint64 countOf(const QString &table)
    {
        store::Query q(db);
        // The table name is joined into the text because a name cannot be bound as a parameter.
        q.setSql(u"select count(*) from "_s + table);
        q.open();
        return q.field(0).asInteger();
    }

    // Lets the page's timers and deferred work run.
    static void settle(int ms = 120) { QTest::qWait(ms); }

    static Rows rows(const widgets::DataGrid *grid, const QStringList &fields)
    {
        Rows out;
        // A grid without a query gives no rows rather than failing.
        const store::Query *q = grid->query();
        for (int r = 0; q && r < q->recordCount(); ++r) {
            std::vector<QString> row;
            for (const QString &f : fields)
                row.push_back(grid->cellText(r, f));
            out.push_back(row);
        }
        return out;
    }

    static std::vector<QString> footer(const widgets::DataGrid *grid, const QStringList &fields)
    {
        std::vector<QString> out;
        for (const QString &f : fields)
            out.push_back(grid->footerText(f));
        return out;
    }

    // The bars of a chart: one text "label=value" per bar, per series in order.
    struct Bars
    {
        QStringList labels;
        // values[s][i] is the height of bar set s at category labels[i].
        std::vector<std::vector<double>> values; // per series
        QStringList names;
        std::vector<QColor> colors;
    };
    // Reads only the chart's first series and its first horizontal axis; no series, a series that
    // is not a bar series or a missing category axis all give an empty Bars.
    static Bars bars(const QChartView *view)
    {
        Bars out;
        const QChart *chart = view->chart();
        if (chart->series().isEmpty())
            return out;
        auto *series = qobject_cast<QBarSeries *>(chart->series().first());
        auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        if (!series || !axis)
            return out;
        out.labels = axis->categories();
        for (const QBarSet *set : series->barSets()) {
            std::vector<double> v;
            for (int i = 0; i < set->count(); ++i)
                v.push_back(set->at(i));
            out.values.push_back(v);
            out.names << set->label();
            // The colour is the set's brush colour, so a green series has a green component above
            // red and blue.
            out.colors.push_back(set->brush().color());
        }
        return out;
    }

    store::Connection &db;
};

} // namespace reporttest
