#pragma once

#include "hosted_page.h"
#include "settings/settings_page.h"
#include "store/query.h"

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

// The settings page on a starter database, with the fake frame above.
class SettingsPage : public testsupport::HostedPage<settings::SettingsPage>
{
protected:
    SettingsPage() { shell = &fakeShell; }

    // An entry of the given member, in the first expenditure category and account.
    void addEntry(qint64 member)
    {
        database.db().exec(store::Statement {
            QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,"
                           "s_zhanghuid,s_date,f_class) select min(id), 12.5, :m, 'x', "
                           "(select min(id) from z_zhanghu), '2026-12-01', 'Z' from v_fenlei "
                           "where f_class='Z'"),
            {{QStringLiteral("m"), member}}});
    }

    // One loan and one transfer between the first two accounts.
    void addLoanAndTransfer()
    {
        database.db().exec(store::Statement {
            QStringLiteral("insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney) "
                           "select 'S', '2026-12-01', min(id), 300, 0, 300 from z_zhanghu"),
            {}});
        database.db().exec(store::Statement {
            QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) select min(id), "
                           "max(id), '2026-12-02', 50 from z_zhanghu"),
            {}});
    }

    FakeShell fakeShell;
};

} // namespace settingstest
