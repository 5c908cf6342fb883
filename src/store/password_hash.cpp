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

} // namespace store::password
