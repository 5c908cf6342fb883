#include "login_model.h"

#include "login_statements.h"

#include "store/password_hash.h"
#include "store/query.h"
#include "store/statements.h"
#include "store/store_error.h"
#include "store/transaction.h"

namespace shell {
namespace {

bool isHash(const QString &stored)
{
    return stored.startsWith(QStringLiteral("$argon2"));
}

} // namespace

QStringList LoginModel::members() const
{
    store::Query q(m_db);
    q.open(login_sql::memberList());
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName(QStringLiteral("sys_name")).asString();
    return names;
}

LoginModel::Remembered LoginModel::remembered() const
{
    store::Query q(m_db);
    q.setSql(store::statements::selectSettingsRow());
    q.open();
    Remembered r;
    if (q.isEmpty() || q.fieldByName(QStringLiteral("isji")).asString() != u"1")
        return r;
    r.ticked = true;
    r.member = q.fieldByName(QStringLiteral("isuser")).asString();
    r.hasToken = !q.fieldByName(QStringLiteral("ispwd")).asString().isEmpty();
    return r;
}

LoginModel::Outcome LoginModel::attempt(const QString &member, const QString &password,
                                        bool useToken, bool remember) const
{
    store::Query q(m_db);
    q.open(login_sql::memberByName(member));
    if (q.isEmpty())
        return Outcome::NoMember;
    const qint64 id = q.fieldByName(QStringLiteral("id")).asInteger();
    QString stored = q.fieldByName(QStringLiteral("sys_pwd")).asString();

    bool ok = false;
    if (useToken) {
        store::Query s(m_db);
        s.setSql(store::statements::selectSettingsRow());
        s.open();
        ok = s.fieldByName(QStringLiteral("isji")).asString() == u"1"
            && s.fieldByName(QStringLiteral("isuser")).asString() == member
            && store::password::acceptsRememberToken(
                 s.fieldByName(QStringLiteral("ispwd")).asString(), id, stored);
    } else if (isHash(stored)) {
        ok = store::password::verify(stored, password);
    } else {
        // Empty text is a member without a password; anything else is a password
        // written by hand into the file.
        ok = stored == password;
    }
    if (!ok)
        return Outcome::WrongPassword;
    m_loggedIn = id;

    // A password in clear text, a hash of an empty one or of another cost is stored
    // anew when the file takes the write; if not, it is checked as it is next time.
    if (!useToken && store::password::needsRehash(stored, password)) {
        const QString renewed = store::password::hash(password);
        if (tryWrite([&] { m_db.exec(login_sql::storePasswordHash(id, renewed)); }))
            stored = renewed;
    }

    // A login that changes nothing there writes nothing (a write waits for the disk).
    if (rememberedAsWanted(member, id, stored, remember)) {
        m_rememberSaved = true;
        return Outcome::Success;
    }
    // Logging in never depends on a write: a full disk or a read-only file leaves the
    // remembered login as it was.
    m_rememberSaved = tryWrite([&] {
        store::Transaction transaction(m_db);
        if (remember) {
            m_db.exec(login_sql::remember(member, store::password::rememberToken(id, stored)));
        } else {
            m_db.exec(login_sql::forgetTick());
            // Unticking voids the remembered token as well.
            m_db.exec(login_sql::forgetToken());
        }
        transaction.commit();
    });
    return Outcome::Success;
}

bool LoginModel::rememberedAsWanted(const QString &member, qint64 memberId, const QString &stored,
                                    bool remember) const
{
    store::Query s(m_db);
    s.setSql(store::statements::selectSettingsRow());
    s.open();
    if (s.isEmpty())
        return false;
    const QString ticked = s.fieldByName(QStringLiteral("isji")).asString();
    const QString token = s.fieldByName(QStringLiteral("ispwd")).asString();
    if (!remember)
        return ticked == u"0" && token.isEmpty();
    return ticked == u"1" && s.fieldByName(QStringLiteral("isuser")).asString() == member
        && store::password::acceptsRememberToken(token, memberId, stored);
}

template<typename Write> bool LoginModel::tryWrite(Write &&write) const
{
    try {
        write();
        return true;
    } catch (const store::StoreError &e) {
        qInfo("pelora: the login left a write undone: %s", qPrintable(e.message()));
        return false;
    }
}

} // namespace shell
