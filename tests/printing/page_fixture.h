#pragma once

#include "printing/print_export_page.h"

#include "store/clock.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/message_service.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A starter database with a second member, scripted messages, a fixed clock and the
// print and export page, driven through its named controls.
class PrintPageFixture : public ::testing::Test
{
protected:
    PrintPageFixture() : db(database.db())
    {
        db.exec(QStringLiteral("insert into s_user (id, sys_name, sys_pwd) values (2, :n, '')"),
                {{QStringLiteral("n"), QStringLiteral("小王")}});
    }

    printing::PrintExportPage &open(const QDate &today = QDate(2026, 6, 15))
    {
        clock.set(QDateTime(today, QTime(10, 0)));
        page.reset();
        page = std::make_unique<printing::PrintExportPage>(
            widgets::PageContext {db, messages, clock, widgets::ShellServices::none()});
        page->resize(773, 486);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }

    template<typename T> T *control(const char *name)
    {
        auto *w = page->template findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char *button)
    {
        QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The n-th second-level category of a class ("S" or "Z").
    qint64 category(const char *classLetter, int nth = 0)
    {
        store::Query q(db);
        q.open({QStringLiteral("select id from v_fenlei where f_class=:c order by id"),
                {{QStringLiteral("c"), QString::fromLatin1(classLetter)}}});
        q.setCurrentRow(nth);
        return q.field(0).asInteger();
    }

    void entry(const char *classLetter, double amount, const QDate &day, int member = 1)
    {
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (:c,:a,:u,1,:d,:k)"),
                {{QStringLiteral("c"), category(classLetter)},
                 {QStringLiteral("a"), amount},
                 {QStringLiteral("u"), member},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("k"), QString::fromLatin1(classLetter)}});
    }

    using Kind = widgets::ScriptedMessageService::Kind;

    testsupport::TempDatabase database;
    store::Connection &db;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime()};
    std::unique_ptr<printing::PrintExportPage> page;
};
