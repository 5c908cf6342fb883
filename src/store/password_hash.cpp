/*
 * Hashes and checks member passwords as libsodium Argon2 password strings, and makes and checks
 * remember-login tokens keyed by a secret held in a file on the machine. An empty password is
 * stored as empty text instead of a hash, and verify and needsRehash follow that rule. A token is
 * a random hex nonce, a colon and a keyed BLAKE2b MAC over the nonce, member id and stored hash,
 * so a token stops matching once the member's stored hash changes. ensureSodium runs before every
 * libsodium call.
 */
#include "password_hash.h"

#include "store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <sodium.h>

namespace store::password {
namespace {

void ensureSodium()
{
    // sodium_init runs once through the static; a failure is remembered, so every later call
    // throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("无法初始化密码库"));
}

} // namespace

QString hash(const QString &clear)
{
    if (clear.isEmpty())
        return QStringLiteral(""); // empty text, never a null string (that binds as NULL)
    ensureSodium();
    const QByteArray bytes = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &clear)
{
    if (stored.isEmpty())
        return clear.isEmpty();
    ensureSodium();
    const QByteArray hashed = stored.toLatin1();
    // crypto_pwhash_str_verify expects a zero-terminated string within crypto_pwhash_STRBYTES, so
    // a longer stored text is refused without calling it.
    if (hashed.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = clear.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), bytes.constData(), quint64(bytes.size()))
        == 0;
}

bool needsRehash(const QString &stored, const QString &clear)
{
    if (clear.isEmpty())
        return !stored.isEmpty();
    // Stored text not in Argon2 form always counts as needing a fresh hash.
    if (!stored.startsWith(QStringLiteral("$argon2")))
        return true;
    ensureSodium();
    const QByteArray hashed = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hashed.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0;
}

QString randomToken()
{
    ensureSodium();
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    // 24 random bytes give 48 hex characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), sizeof raw).toHex());
}

namespace {

QString &secretPathOverride()
{
    static QString path;
    return path;
}

constexpr qsizetype SecretBytes = crypto_generichash_KEYBYTES;

// The machine's secret, made on first use with owner-only permissions; empty when
// it can be neither read nor made.
QByteArray rememberSecret()
{
    ensureSodium();
    const QString path = rememberSecretPath();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // One byte beyond SecretBytes is read so a longer file fails the size check and a new
        // secret is made in its place.
        const QByteArray secret = file.read(SecretBytes + 1);
        if (secret.size() == SecretBytes) {
            // Any permission bit beyond owner read and write is dropped, keeping the secret
            // owner-only.
            if (file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
                file.setPermissions(ownerOnly);
            return secret;
        }
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {};
    QByteArray secret(SecretBytes, Qt::Uninitialized);
    randombytes_buf(secret.data(), size_t(secret.size()));
    // QSaveFile writes a temporary file and replaces the path only on commit, so a failed write
    // leaves any old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnly)
        || out.write(secret) != secret.size() || !out.commit())
        return {};
    return secret;
}

QString tokenMac(const QByteArray &secret, const QString &nonce, qint64 memberId,
                 const QString &storedHash)
{
    // Newlines separate the fields; the nonce is hex and the id a number, so neither can hold one.
    const QByteArray message
        = nonce.toLatin1() + '\n' + QByteArray::number(memberId) + '\n' + storedHash.toUtf8();
    unsigned char mac[32];
    crypto_generichash(
        mac, sizeof mac, reinterpret_cast<const unsigned char *>(message.constData()),
        quint64(message.size()), reinterpret_cast<const unsigned char *>(secret.constData()),
        size_t(secret.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), sizeof mac).toHex());
}

} // namespace

QString rememberSecretPath()
{
    if (!secretPathOverride().isEmpty())
        return secretPathOverride();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("remembered-login.key"));
}

void setRememberSecretPath(const QString &path)
{
    secretPathOverride() = path;
}

QString rememberToken(qint64 memberId, const QString &storedHash)
{
    const QByteArray secret = rememberSecret();
    // No token when the secret can be neither read nor made.
    if (secret.isEmpty())
        return {};
    const QString nonce = randomToken();
    return nonce + u':' + tokenMac(secret, nonce, memberId, storedHash);
}

bool acceptsRememberToken(const QString &token, qint64 memberId, const QString &storedHash)
{
    ensureSodium();
    const qsizetype colon = token.indexOf(u':');
    // A colon at position 0 means an empty nonce, refused like a missing colon.
    if (colon <= 0)
        return false;
    const QByteArray secret = rememberSecret();
    if (secret.isEmpty())
        return false;
    const QByteArray expected
        = tokenMac(secret, token.left(colon), memberId, storedHash).toLatin1();
    const QByteArray given = token.mid(colon + 1).toLatin1();
    // Sizes are checked first because sodium_memcmp compares a given length; it compares in
    // constant time.
    return given.size() == expected.size()
        && sodium_memcmp(given.constData(), expected.constData(), size_t(given.size())) == 0;
}

} // namespace store::password
