/*
 * Builds the SQL that LoginModel runs, each as a store::Statement of text and named parameters:
 * reads of s_user in id order or by name, a member's renewed hash, and the remembered login kept
 * in row 1 of sys_sys.
 */
#pragma once

#include "store/statement.h"

// What the login sends. Values always go in as parameters.
namespace shell::login_sql {

inline store::Statement memberList()
{
    return {QStringLiteral("Select * from s_user order by id"), {}};
}

inline store::Statement memberByName(const QString &name)
{
    return {QStringLiteral("select * from s_user where sys_name=:name"),
            {{QStringLiteral("name"), name}}};
}

// A member's password stored anew after a login (see password::needsRehash).
inline store::Statement storePasswordHash(qint64 memberId, const QString &hash)
{
    return {QStringLiteral("update s_user set sys_pwd=:p where id=:id"),
            {{QStringLiteral("p"), hash}, {QStringLiteral("id"), memberId}}};
}

inline store::Statement remember(const QString &member, const QString &token)
{
    // Name, token and tick change in one statement, so the stored token always goes with the
    // member written beside it.
    return {QStringLiteral("update sys_sys set isuser=:u, ispwd=:p, isji=1 where id=1"),
            {{QStringLiteral("u"), member}, {QStringLiteral("p"), token}}};
}

inline store::Statement forgetTick()
{
    // Leaves the token in place; LoginModel::attempt runs forgetToken after this inside the same
    // transaction.
    return {QStringLiteral("update sys_sys set  isji=0 where id =1 "), {}};
}

inline store::Statement forgetToken()
{
    return {QStringLiteral("update sys_sys set ispwd='' where id=1"), {}};
}

} // namespace shell::login_sql
