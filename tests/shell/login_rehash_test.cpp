// What a login writes: the member's password anew when it is in an earlier form (a
// hash of the empty password becomes the empty mark, so later logins need no hash
// check), and the remembered login only when it changes.
#include "shell/login_model.h"
#include "store/password_hash.h"
#include "store/query.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using shell::LoginModel;
using Outcome = shell::LoginModel::Outcome;
using namespace Qt::StringLiterals;

namespace {

// As earlier versions stored the empty password (argon2id, t=2, 64 MiB).
const QString OldEmptyHash
    = u"$argon2id$v=19$m=65536,t=2,p=1$n5s4xa7gA8PyAFIjeCCepg$crS++b5BODqGxTzoiQ1QgH9NzyWqD9CzbH5nbCCeDNA"_s;
// "mima" at a lower cost than ours (t=1, 8 KiB).
const QString CheapHash
    = u"$argon2id$v=19$m=8,t=1,p=1$sISa0MAxHFTwjyNYakSXZQ$190dYxwk2eg4Ii4xhWntf/LPhYGCUxarfEOQ745TqpI"_s;

QString storedPassword(store::Connection &db)
{
    store::Query q(db);
    q.open({u"select sys_pwd from s_user where id=1"_s, {}});
    return q.field(0).asString();
}

} // namespace

TEST(LoginRehash, EarlierFormsAreStoredAnewOnce)
{
    const struct
    {
        const char *name;
        QString stored;
        QString password;
        bool storedAnew;
    } cases[] = {
        {"hash of the empty password", OldEmptyHash, QString(), true},
        {"empty mark", u""_s, QString(), false},
        {"clear text", u"mima"_s, u"mima"_s, true},
        {"hash of a lower cost", CheapHash, u"mima"_s, true},
        {"current hash", store::password::hash(u"mima"_s), u"mima"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase t;
        t.db().exec(u"update s_user set sys_pwd=:p where id=1"_s, {{u"p"_s, c.stored}});
        LoginModel model(t.db());
        EXPECT_EQ(model.attempt(u"管理员"_s, c.password + u'x', false, false),
                  Outcome::WrongPassword);
        EXPECT_EQ(storedPassword(t.db()), c.stored);

        // Ticked, so the remembered login must be bound to what is stored now.
        ASSERT_EQ(model.attempt(u"管理员"_s, c.password, false, true), Outcome::Success);
        const QString after = storedPassword(t.db());
        EXPECT_EQ(after != c.stored, c.storedAnew);
        EXPECT_TRUE(store::password::verify(after, c.password));
        EXPECT_FALSE(store::password::needsRehash(after, c.password));
        EXPECT_EQ(after.isEmpty(), c.password.isEmpty());

        EXPECT_EQ(model.attempt(u"管理员"_s, QString(), true, true), Outcome::Success)
            << "the remembered login";
        EXPECT_EQ(model.attempt(u"管理员"_s, c.password, false, false), Outcome::Success);
        EXPECT_EQ(storedPassword(t.db()), after);
    }
}

// On a file that takes no write, a login that leaves the remembered login as it stands
// has saved it; one that would change it has not, and still logs in.
TEST(LoginRehash, NoWriteWhenTheRememberedLoginStandsAsWanted)
{
    const struct
    {
        const char *name;
        bool tickedBefore;
        bool remember;
        bool saved;
    } cases[] = {
        {"stays unticked", false, false, true},
        {"stays ticked", true, true, true},
        {"unticked now", true, false, false},
        {"ticked now", false, true, false},
    };
    const QString password = QString::fromLatin1(testsupport::TempDatabase::Password);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase t;
        ASSERT_EQ(LoginModel(t.db()).attempt(u"管理员"_s, QString(), false, c.tickedBefore),
                  Outcome::Success);
        t.close();
        auto db
            = store::Connection::open(t.path(), password, store::Connection::OpenMode::ReadOnly);
        LoginModel model(*db);
        EXPECT_EQ(model.attempt(u"管理员"_s, QString(), c.tickedBefore, c.remember),
                  Outcome::Success);
        EXPECT_EQ(model.rememberSaved(), c.saved);
    }
}
