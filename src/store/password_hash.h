#pragma once

#include <QString>

namespace store {

// Salted password hashes for s_user.sys_pwd and random tokens for the remembered
// login; the clear password is never stored.
namespace password {

QString hash(const QString &clear);
bool verify(const QString &stored, const QString &clear);
// A fresh random token, hex text.
QString randomToken();

// The remembered login: a token bound to one member and to that member's stored
// password hash, so that a new password voids it. It never holds the password.
QString rememberToken(qint64 memberId, const QString &storedHash);
bool acceptsRememberToken(const QString &token, qint64 memberId, const QString &storedHash);

} // namespace password
} // namespace store
