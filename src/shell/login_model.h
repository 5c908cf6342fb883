#pragma once

#include <QString>
#include <QStringList>

namespace store {
class Connection;
}

namespace shell {

// What the login dialog does with the database: the member list, the remembered
// login and the check of one attempt. Passwords are kept as salted hashes and the
// remembered login as a token bound to its member, never as the password.
class LoginModel
{
public:
    enum class Outcome { NoMember, WrongPassword, Success };

    struct Remembered
    {
        bool ticked = false;
        QString member;        // the remembered name
        bool hasToken = false; // a token is there to log in without typing
    };

    explicit LoginModel(store::Connection &db) : m_db(db) { }

    // The names in the order the store returns them; throws StoreError when the
    // member table cannot be read.
    QStringList members() const;
    Remembered remembered() const;

    // One attempt. useToken: the password box still holds the remembered login's
    // placeholder, so the stored token stands in for the password. remember: the
    // box "记住用户名和密码" is ticked.
    Outcome attempt(const QString &member, const QString &password, bool useToken,
                    bool remember) const;
    // The member (s_user.id) of the last successful attempt; 0 before one.
    qint64 loggedInMember() const { return m_loggedIn; }
    // Whether the last successful attempt could write the remembered login (a full
    // disk, for one, leaves it as it was without stopping the login).
    bool rememberSaved() const { return m_rememberSaved; }

private:
    // Whether the remembered login already stands as this login would leave it: unticked
    // with no token, or ticked for this member with a token that still logs in.
    bool rememberedAsWanted(const QString &member, qint64 memberId, const QString &stored,
                            bool remember) const;
    // Runs a write that the login can do without; false when the store refused it.
    template<typename Write> bool tryWrite(Write &&write) const;

    store::Connection &m_db;
    mutable qint64 m_loggedIn = 0;
    mutable bool m_rememberSaved = false;
};

} // namespace shell
