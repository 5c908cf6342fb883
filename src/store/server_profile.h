#pragma once

#include "server_address.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace store {

// A family server as the user saved it. TLS follows libpq's sslmode=prefer: used when
// the server offers it.
struct ServerProfile
{
    QString host; // a name, an address, or a folder holding the server's Unix socket
    int port = 5432;
    QString database;
    QString user;

    // The name the profile is saved and chosen under ("pelora --server NAME").
    QString name() const;
    friend bool operator==(const ServerProfile &, const ServerProfile &) = default;
};

// The libpq URI of a profile. Every part is percent-encoded, so no host, database or
// user name can add connection options of its own; the connect timeout is 5 s.
QString serverUri(const ServerProfile &profile);

// The saved family servers of this user and which one the program opens: a settings
// file and a password file in the user's own settings folder, both readable by the
// user only (0600, the folder 0700), whatever the umask. Never the program's
// sys_set.ini, never the book.
class ServerProfiles
{
public:
    // `folder`: where the files live; the user's settings folder by default.
    explicit ServerProfiles(const QString &folder = defaultFolder());

    // ~/.config/Pelora (the system's place for a user's settings).
    static QString defaultFolder();
    QString profilesPath() const;
    QString passwordsPath() const;

    QStringList names() const;
    std::optional<ServerProfile> profile(const QString &name) const;
    // The server the program opens at start; empty: the book file on this computer.
    QString current() const;

    // Saves the profile (replacing one of the same name) and its password. Throws
    // StoreError (IoError) when the files cannot be written.
    void save(const ServerProfile &profile, const QString &password);
    // Throws StoreError as save() does; an unknown name is refused with Usage.
    void setCurrent(const QString &name);
    void clearCurrent() { setCurrent(QString()); }

    // Where a saved server's book is, with its password; nothing for an unknown name.
    std::optional<ServerAddress> address(const QString &name) const;

private:
    QString password(const QString &name) const;
    void makeFolderPrivate() const;

    QString m_folder;
};

} // namespace store
