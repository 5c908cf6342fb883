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

} // namespace password
} // namespace store
