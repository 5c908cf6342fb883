/*
 * Keeps a user's saved server profiles and their passwords in two ini files in one folder, and
 * builds the libpq URI for a profile. The readers parse the servers array or the passwords array
 * again from disk on every call, and nothing is cached between calls. Each writer first makes the
 * folder owner-only, then reads the current lists, changes them in memory and rewrites each file
 * whole through writePrivately. The current choice is carried forward each time the profiles file
 * is rewritten.
 */
#include "server_profile.h"

#include "file_modes.h"
#include "store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace store {

using namespace Qt::StringLiterals;

namespace {

const QString ServersKey = u"servers"_s;
const QString PasswordsKey = u"passwords"_s;
const QString CurrentKey = u"current"_s;

QString encoded(const QString &part)
{
    // Only letters, digits and "-._~" stay as they are: '&', '?', '=', '/', ':', '@'
    // and blanks cannot end the part and start another or an option.
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
QString systemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// Always throws IoError naming the target file with native separators; `details` may be empty when
// there is no system message.
[[noreturn]] void cannotWrite(const QString &path, const QString &details)
{
    throw StoreError(StoreError::Kind::IoError,
                     u"无法保存家庭服务器的设置 %1"_s.arg(QDir::toNativeSeparators(path)), details);
}

// Writes an ini file through a part file that is owner-only before anything is in it,
// then renames it over the old one: the file is whole and private at every moment.
void writePrivately(const QString &path, const std::function<void(QSettings &)> &fill)
{
    const QString part = path + u".part"_s;
    // A part file left behind by an earlier failed write is removed before a new one is created.
    QFile::remove(part);
    if (!createPrivateFile(part))
        cannotWrite(path, systemError());
    {
        // The block ends the QSettings object's life, so the part file is fully written and
        // released before it is made private and renamed.
        QSettings settings(part, QSettings::IniFormat);
        fill(settings);
        settings.sync();
        // When sync fails, the part file is dropped and the old file stays as it was.
        if (settings.status() != QSettings::NoError) {
            QFile::remove(part);
            cannotWrite(path, QString());
        }
    }
    // The settings writer may have put a file of its own in the part's place.
    if (!makeFilePrivate(part)
        || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData())
            != 0) {
        // The message is taken before QFile::remove, which could overwrite errno.
        const QString why = systemError();
        QFile::remove(part);
        cannotWrite(path, why);
    }
}

// The stored name is kept beside the profile, and every lookup compares against it rather than
// against a recomputed name().
struct SavedServer
{
    QString name;
    ServerProfile profile;
};

// A missing file or array gives a count of 0 and an empty list, and a missing port reads as 5432.
QList<SavedServer> readServers(const QString &path)
{
    QList<SavedServer> servers;
    QSettings settings(path, QSettings::IniFormat);
    const int count = settings.beginReadArray(ServersKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        ServerProfile profile;
        profile.host = settings.value(u"host"_s).toString();
        profile.port = settings.value(u"port"_s, 5432).toInt();
        profile.database = settings.value(u"database"_s).toString();
        profile.user = settings.value(u"user"_s).toString();
        servers.push_back({settings.value(u"name"_s).toString(), profile});
    }
    settings.endArray();
    return servers;
}

// Writes `current` as a top-level key beside the array, replacing the whole file.
void writeServers(const QString &path, const QString &current, const QList<SavedServer> &servers)
{
    writePrivately(path, [&](QSettings &settings) {
        settings.setValue(CurrentKey, current);
        settings.beginWriteArray(ServersKey, int(servers.size()));
        for (int i = 0; i < servers.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(u"name"_s, servers[i].name);
            settings.setValue(u"host"_s, servers[i].profile.host);
            settings.setValue(u"port"_s, servers[i].profile.port);
            settings.setValue(u"database"_s, servers[i].profile.database);
            settings.setValue(u"user"_s, servers[i].profile.user);
        }
        settings.endArray();
    });
}

// Returns (name, password) pairs in file order; a missing file gives an empty list.
QList<std::pair<QString, QString>> readPasswords(const QString &path)
{
    QList<std::pair<QString, QString>> passwords;
    QSettings settings(path, QSettings::IniFormat);
    const int count = settings.beginReadArray(PasswordsKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        passwords.push_back(
            {settings.value(u"name"_s).toString(), settings.value(u"password"_s).toString()});
    }
    settings.endArray();
    return passwords;
}

} // namespace

QString ServerProfile::name() const
{
    QString text = database + u'@' + host;
    if (port != 5432)
        text += u':' + QString::number(port);
    return text;
}

QString serverUri(const ServerProfile &profile)
{
    QString uri = u"postgresql://"_s;
    if (!profile.user.isEmpty())
        uri += encoded(profile.user) + u'@';
    // An address with ':' (IPv6) goes in brackets, everything else encoded, so a
    // socket folder ("/run/postgresql") reads as one.
    if (profile.host.contains(u':') && !profile.host.startsWith(u'/'))
        uri += u'[' + encoded(profile.host).replace(u"%3A"_s, u":"_s) + u']';
    else
        uri += encoded(profile.host);
    // The port and the database are always written, even when the database is empty.
    uri += u':' + QString::number(profile.port) + u'/' + encoded(profile.database);
    uri += u"?connect_timeout=5&sslmode=prefer&application_name=Pelora"_s;
    return uri;
}

ServerProfiles::ServerProfiles(const QString &folder) : m_folder(folder) { }

QString ServerProfiles::defaultFolder()
{
    // Named here, not by the application object, which may not exist yet at start.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"Pelora"_s);
}

QString ServerProfiles::profilesPath() const
{
    return QDir(m_folder).filePath(u"family-servers.ini"_s);
}

QString ServerProfiles::passwordsPath() const
{
    return QDir(m_folder).filePath(u"family-servers.secret"_s);
}

QStringList ServerProfiles::names() const
{
    QStringList list;
    for (const SavedServer &server : readServers(profilesPath()))
        list << server.name;
    return list;
}

// Re-reads the file on each call, and the first entry with the name wins.
std::optional<ServerProfile> ServerProfiles::profile(const QString &name) const
{
    for (const SavedServer &server : readServers(profilesPath())) {
        if (server.name == name)
            return server.profile;
    }
    return std::nullopt;
}

// A stored choice that no longer matches a saved profile reads as empty, so the program falls back
// to the book file.
QString ServerProfiles::current() const
{
    const QString name
        = QSettings(profilesPath(), QSettings::IniFormat).value(CurrentKey).toString();
    return profile(name) ? name : QString();
}

// An empty result means either that no password is saved or that the saved password is empty.
QString ServerProfiles::password(const QString &name) const
{
    for (const auto &[saved, password] : readPasswords(passwordsPath())) {
        if (saved == name)
            return password;
    }
    return {};
}

void ServerProfiles::makeFolderPrivate() const
{
    // chmod sets PrivateFolderMode explicitly, whatever the umask or the folder's earlier mode.
    if (!makePrivateFolder(m_folder)
        || ::chmod(QFile::encodeName(m_folder).constData(), PrivateFolderMode) != 0)
        cannotWrite(m_folder, systemError());
}

void ServerProfiles::save(const ServerProfile &profile, const QString &password)
{
    makeFolderPrivate();
    // The key comes from the profile itself, so saving the same database, host and port replaces
    // the earlier entry and its password and moves the entry to the end.
    const QString name = profile.name();
    QList<SavedServer> servers = readServers(profilesPath());
    servers.removeIf([&](const SavedServer &s) { return s.name == name; });
    servers.push_back({name, profile});
    auto passwords = readPasswords(passwordsPath());
    passwords.removeIf([&](const auto &entry) { return entry.first == name; });
    passwords.push_back({name, password});
    // Read before either file is rewritten, so writeServers keeps the existing choice.
    const QString current = this->current();

    // The password first: a profile is never saved with another server's password.
    writePrivately(passwordsPath(), [&](QSettings &settings) {
        settings.beginWriteArray(PasswordsKey, int(passwords.size()));
        for (int i = 0; i < passwords.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(u"name"_s, passwords[i].first);
            settings.setValue(u"password"_s, passwords[i].second);
        }
        settings.endArray();
    });
    writeServers(profilesPath(), current, servers);
}

void ServerProfiles::setCurrent(const QString &name)
{
    // An empty name is allowed and clears the choice; an unknown name throws before any file is
    // touched.
    if (!name.isEmpty() && !profile(name))
        throw StoreError(StoreError::Kind::Usage, u"没有名为 %1 的家庭服务器"_s.arg(name));
    makeFolderPrivate();
    const QList<SavedServer> servers = readServers(profilesPath());
    writeServers(profilesPath(), name, servers);
}

std::optional<ServerAddress> ServerProfiles::address(const QString &name) const
{
    const std::optional<ServerProfile> found = profile(name);
    if (!found)
        return std::nullopt;
    // The password may be empty when none was saved.
    return ServerAddress {serverUri(*found), password(name)};
}

} // namespace store
