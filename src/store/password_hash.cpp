#include "password_hash.h"

#include "store_error.h"

#include <sodium.h>

namespace store::password {
namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(StoreError::Kind::Usage, QStringLiteral("无法初始化密码库"));
}

} // namespace

QString hash(const QString &clear)
{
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
    ensureSodium();
    const QByteArray hashed = stored.toLatin1();
    if (hashed.isEmpty() || hashed.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = clear.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), bytes.constData(), quint64(bytes.size()))
        == 0;
}

QString randomToken()
{
    ensureSodium();
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), sizeof raw).toHex());
}

namespace {

QString tokenMac(const QByteArray &nonce, qint64 memberId, const QString &storedHash)
{
    const QByteArray message = QByteArray::number(memberId) + '\n' + storedHash.toUtf8();
    unsigned char mac[32];
    crypto_generichash(
        mac, sizeof mac, reinterpret_cast<const unsigned char *>(message.constData()),
        quint64(message.size()), reinterpret_cast<const unsigned char *>(nonce.constData()),
        size_t(nonce.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), sizeof mac).toHex());
}

} // namespace

QString rememberToken(qint64 memberId, const QString &storedHash)
{
    const QString nonce = randomToken();
    return nonce + u':' + tokenMac(nonce.toLatin1(), memberId, storedHash);
}

bool acceptsRememberToken(const QString &token, qint64 memberId, const QString &storedHash)
{
    ensureSodium();
    const qsizetype colon = token.indexOf(u':');
    if (colon <= 0)
        return false;
    const QByteArray expected
        = tokenMac(token.left(colon).toLatin1(), memberId, storedHash).toLatin1();
    const QByteArray given = token.mid(colon + 1).toLatin1();
    return given.size() == expected.size()
        && sodium_memcmp(given.constData(), expected.constData(), size_t(given.size())) == 0;
}

} // namespace store::password
