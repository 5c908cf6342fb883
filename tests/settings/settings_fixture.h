#pragma once

#include "settings/settings_page.h"
#include "store/clock.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace settingstest {

// The frame as the settings page sees it: the test database's password, a start-page
// code, and a record of the requests to close the file and end the program.
class FakeShell final : public widgets::ShellServices
{
public:
    QString code = QStringLiteral("1");
    bool closed = false;
    bool ended = false;
    QString startPageCode() const override { return code; }
    store::AppSettings settings() const override
    {
        store::AppSettings s;
        s.databasePassword = QString::fromLatin1(testsupport::TempDatabase::Password);
        return s;
    }
    void closeDatabase() override { closed = true; }
    void endProgram() override { ended = true; }
};

inline QString password()
{
    return QString::fromLatin1(testsupport::TempDatabase::Password);
}

inline qint64 scalar(store::Connection &db, const QString &sql, const store::Params &params = {})
{
    store::Query q(db);
    q.open(store::Statement {sql, params});
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

inline QString text(store::Connection &db, const QString &sql, const store::Params &params = {})
{
    store::Query q(db);
    q.open(store::Statement {sql, params});
    return q.isEmpty() ? QString() : q.field(0).asString();
}

class SettingsPage : public testing::Test
{
protected:
    testsupport::TempDatabase temp;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime(QDate(2026, 12, 13), QTime(10, 30))};
    FakeShell shell;
    std::unique_ptr<settings::SettingsPage> page;

    void openPage()
    {
        page = std::make_unique<settings::SettingsPage>(
            widgets::PageContext {temp.db(), messages, clock, shell});
        page->show();
    }
    void click(const char *name)
    {
        auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // An entry of the given member, in the first expenditure category and account.
    void addEntry(qint64 member)
    {
        temp.db().exec(store::Statement {
            QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,"
                           "s_zhanghuid,s_date,f_class) select min(id), 12.5, :m, 'x', "
                           "(select min(id) from z_zhanghu), '2026-12-01', 'Z' from v_fenlei "
                           "where f_class='Z'"),
            {{QStringLiteral("m"), member}}});
    }
};

} // namespace settingstest
