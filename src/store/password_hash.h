#pragma once

#include <QString>

namespace store {

// Salted password hashes for s_user.sys_pwd and random tokens for the remembered
// login; the clear password is never stored.
namespace password {

// An empty password is stored as empty text, the mark of a member without one: it was
// always accepted, and logging in then needs no hash check.
QString hash(const QString &clear);
// Whether stored, a hash or the empty mark, accepts clear; false for anything else.
bool verify(const QString &stored, const QString &clear);
// Whether stored, which has accepted clear, should be replaced by hash(clear): a
// password kept in clear text, a hash of an empty password, a hash of another cost.
bool needsRehash(const QString &stored, const QString &clear);
// A fresh random token, hex text.
QString randomToken();

// The remembered login: a token bound to one member and to that member's stored
// password hash, so that a new password voids it. It never holds the password.
// Its MAC is keyed by a random secret kept outside the data file, in the user's own
// settings folder (owner-only, made on first use): a token copied to another
// machine, or forged by someone who can read the data file, does not log in.
// Empty when the secret can be neither read nor made.
QString rememberToken(qint64 memberId, const QString &storedHash);
bool acceptsRememberToken(const QString &token, qint64 memberId, const QString &storedHash);

// Where the secret lives; tests point it elsewhere.
QString rememberSecretPath();
void setRememberSecretPath(const QString &path);

} // namespace password
} // namespace store
