// The remembered login's token: bound to its member and password hash, keyed by a
// secret of this machine that is not in the data file.
#include "store/password_hash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

namespace password = store::password;

namespace {

class RememberToken : public ::testing::Test
{
protected:
    void SetUp() override { useSecret(QStringLiteral("here")); }
    void TearDown() override { password::setRememberSecretPath({}); }

    void useSecret(const QString &machine)
    {
        password::setRememberSecretPath(
            QDir(m_dir.path()).filePath(machine + QStringLiteral("/login.key")));
    }

    QTemporaryDir m_dir;
};

const QString Hash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");

TEST_F(RememberToken, AcceptedOnlyForItsMemberAndPasswordOnThisMachine)
{
    const QString token = password::rememberToken(7, Hash);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(password::acceptsRememberToken(token, 7, Hash));
    EXPECT_FALSE(password::acceptsRememberToken(token, 8, Hash));
    EXPECT_FALSE(password::acceptsRememberToken(token, 7, Hash + u'x'));
    EXPECT_NE(password::rememberToken(7, Hash), token); // fresh every time

    // The secret was made on first use, for its owner only.
    const QFileInfo secret(password::rememberSecretPath());
    ASSERT_TRUE(secret.exists());
    EXPECT_EQ(secret.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    // The data file copied to another machine brings the token but not the secret.
    useSecret(QStringLiteral("elsewhere"));
    EXPECT_FALSE(password::acceptsRememberToken(token, 7, Hash));
}

// Everything in the data file is public to whoever has the default key: a token
// made from it alone, the way the old nonce-keyed MAC was, must not log in.
TEST_F(RememberToken, TokenForgedFromTheFileIsRefused)
{
    const QByteArray nonce = "00112233445566778899aabbccddeeff0011223344556677";
    const QByteArray message = QByteArray::number(7) + '\n' + Hash.toUtf8();
    unsigned char mac[32];
    ASSERT_GE(sodium_init(), 0);
    crypto_generichash(mac, sizeof mac, reinterpret_cast<const unsigned char *>(message.data()),
                       quint64(message.size()),
                       reinterpret_cast<const unsigned char *>(nonce.data()), size_t(nonce.size()));
    const QString forged = QString::fromLatin1(nonce) + u':'
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), sizeof mac).toHex());
    EXPECT_FALSE(password::acceptsRememberToken(forged, 7, Hash));
    EXPECT_FALSE(password::acceptsRememberToken(QString(), 7, Hash));
    EXPECT_FALSE(password::acceptsRememberToken(QStringLiteral(":"), 7, Hash));
}

} // namespace
