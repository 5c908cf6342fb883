// Stored member passwords: a hash, or empty text for a member without a password;
// what earlier versions stored keeps working and is marked for storing anew.
#include "store/password_hash.h"

#include <gtest/gtest.h>

namespace password = store::password;

namespace {

// A hash of the empty password as earlier versions stored it (argon2id, t=2, 64 MiB).
const QString OldEmptyHash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$n5s4xa7gA8PyAFIjeCCepg$"
                                            "crS++b5BODqGxTzoiQ1QgH9NzyWqD9CzbH5nbCCeDNA");
// A hash of "mima" at a lower cost than ours (t=1, 8 KiB).
const QString CheapHash = QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$sISa0MAxHFTwjyNYakSXZQ$"
                                         "190dYxwk2eg4Ii4xhWntf/LPhYGCUxarfEOQ745TqpI");

} // namespace

TEST(PasswordHash, NoPasswordIsStoredAsEmptyText)
{
    const QString stored = password::hash(QString());
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_FALSE(stored.isNull()); // bound as text, not as NULL
    EXPECT_TRUE(password::verify(stored, QString()));
    EXPECT_FALSE(password::verify(stored, QStringLiteral(" ")));
    EXPECT_FALSE(password::needsRehash(stored, QString()));

    const QString hashed = password::hash(QStringLiteral("mima"));
    EXPECT_TRUE(hashed.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(password::verify(hashed, QStringLiteral("mima")));
    EXPECT_FALSE(password::verify(hashed, QString()));
    EXPECT_FALSE(password::needsRehash(hashed, QStringLiteral("mima")));
}

TEST(PasswordHash, EarlierFormsVerifyAndAskToBeStoredAnew)
{
    const struct
    {
        const char *name;
        QString stored;
        QString right;
        QString wrong;
        bool verifies; // verify() knows the form (clear text is the login's own compare)
    } cases[] = {
        {"hash of the empty password", OldEmptyHash, QString(), QStringLiteral("x"), true},
        {"hash of a lower cost", CheapHash, QStringLiteral("mima"), QString(), true},
        {"clear text", QStringLiteral("mima"), QStringLiteral("mima"), QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(password::verify(c.stored, c.right), c.verifies);
        EXPECT_FALSE(password::verify(c.stored, c.wrong));
        EXPECT_TRUE(password::needsRehash(c.stored, c.right));
    }
}
