// Saved family servers: owner-only files in the user's settings folder whatever the
// umask, the password apart from the profile and never in the program's settings, and a
// URI whose parts cannot add connection options.
#include "store/server_profile.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using store::ServerProfile;
using store::ServerProfiles;

// Keeps only the nine permission bits, so a regular file of mode 0100600 gives 0600. A failed stat
// gives 0, which matches no expected mode.
unsigned modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the process umask to zero for its own lifetime and restores the old mask when destroyed.
// With no mask, the modes the test sees are exactly the ones the profile code chose.
class UmaskZero
{
public:
    UmaskZero() : m_old(::umask(0)) { }
    ~UmaskZero() { ::umask(m_old); }

private:
    mode_t m_old;
};

const ServerProfile Home {QStringLiteral("nas.local"), 5432, QStringLiteral("family"),
                          QStringLiteral("mama")};

TEST(FamilyServerProfiles, FilesAreTheOwnersAloneWhateverTheUmask)
{
    QTemporaryDir dir;
    const UmaskZero open;
    // A folder left readable by others from before is closed too.
    const QString folder = dir.filePath(QStringLiteral("config/Pelora"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder starts out readable by others, so the 0700 check below shows that ServerProfiles
    // tightens a folder that already exists.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ServerProfiles profiles(folder);
    profiles.save(Home, QStringLiteral("s3cret&pw"));
    profiles.setCurrent(Home.name());

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(profiles.profilesPath()), 0600u);
    EXPECT_EQ(modeOf(profiles.passwordsPath()), 0600u);
    // Hidden files are counted too, so any temporary file left beside the profiles and passwords
    // files would push the count above two.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no part left";
}

TEST(FamilyServerProfiles, PasswordIsKeptApartAndOnlyThere)
{
    QTemporaryDir dir;
    ServerProfiles profiles(dir.filePath(QStringLiteral("cfg")));
    // A non-ASCII password checks that it comes back unchanged from the passwords file.
    const QString password = QStringLiteral("p4ss-Wörd");
    profiles.save(Home, password);

    EXPECT_FALSE(contents(profiles.profilesPath()).contains("p4ss"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cfg/sys_set.ini"))));
    const auto address = profiles.address(Home.name());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->password, password);
    // The password travels in its own field of the address, never inside the URI.
    EXPECT_FALSE(address->uri.contains(QStringLiteral("p4ss")));
    EXPECT_EQ(profiles.profile(Home.name()), Home);
}

TEST(FamilyServerProfiles, CurrentChoiceAndReplacing)
{
    QTemporaryDir dir;
    ServerProfiles profiles(dir.path());
    EXPECT_TRUE(profiles.current().isEmpty()) << "the local file by default";
    // Only a saved profile can become the current one.
    EXPECT_THROW(profiles.setCurrent(QStringLiteral("nobody@nowhere")), store::StoreError);

    profiles.save(Home, QStringLiteral("one"));
    profiles.setCurrent(Home.name());
    ServerProfile office = Home;
    office.host = QStringLiteral("10.0.0.2");
    profiles.save(office, QStringLiteral("two"));
    // Saving another profile keeps the current choice; saving one again replaces it.
    EXPECT_EQ(ServerProfiles(dir.path()).current(), Home.name());
    profiles.save(Home, QStringLiteral("three"));
    // Saving Home again leaves one name for it, not two, and keeps the newer password.
    EXPECT_EQ(profiles.names(), QStringList({office.name(), Home.name()}));
    EXPECT_EQ(profiles.address(Home.name())->password, QStringLiteral("three"));
    EXPECT_EQ(profiles.address(office.name())->password, QStringLiteral("two"));

    profiles.clearCurrent();
    EXPECT_TRUE(ServerProfiles(dir.path()).current().isEmpty());
    EXPECT_EQ(profiles.names().size(), 2) << "disconnecting forgets no server";
}

// The URI as libpq reads it: user@host:port/database?options, each part decoded.
struct UriParts
{
    QString user, host, port, database;
    QStringList options;
};

// The URI is taken by value, so dropping the scheme leaves the caller's string alone. Exactly one
// '?' and one '@' must appear, so any such character inside a part has to arrive encoded. The port
// is whatever follows the last ':' and the host is everything before it: "[::1]:6543" gives port
// "6543" and host "[::1]", whose brackets are then removed.
UriParts split(QString uri)
{
    UriParts parts;
    uri.remove(0, QStringLiteral("postgresql://").size());
    const QStringList pathAndQuery = uri.split(u'?');
    EXPECT_EQ(pathAndQuery.size(), 2) << qPrintable(uri);
    parts.options = pathAndQuery.value(1).split(u'&');
    const QString authority = pathAndQuery.value(0).section(u'/', 0, 0);
    // Taking the sections from 1 onward keeps every '/' after the first, so the database is the
    // whole rest of the path, then decoded. A raw '/' in the host would shift part of the host
    // into this field.
    parts.database = QUrl::fromPercentEncoding(pathAndQuery.value(0).section(u'/', 1).toLatin1());
    EXPECT_EQ(authority.count(u'@'), 1) << qPrintable(uri);
    parts.user = QUrl::fromPercentEncoding(authority.section(u'@', 0, 0).toLatin1());
    const QString hostPort = authority.section(u'@', 1);
    parts.port = hostPort.section(u':', -1);
    QString host = hostPort.section(u':', 0, -2);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    parts.host = QUrl::fromPercentEncoding(host.toLatin1());
    return parts;
}

TEST(FamilyServerProfiles, UriPartsCannotAddOptions)
{
    // These cases put URI delimiters into the parts ('?', '&', '=', '@', ':', '/', '%', '#' and
    // spaces) along with non-ASCII text. Each part comes back whole only if serverUri encodes
    // them.
    const ServerProfile cases[] = {
        {QStringLiteral("db.example"), 5432, QStringLiteral("family"), QStringLiteral("mama")},
        {QStringLiteral("h?sslmode=disable"), 5433, QStringLiteral("a&host=evil"),
         QStringLiteral("u=x y")},
        {QStringLiteral("/run/postgresql"), 5432, QStringLiteral("家庭 账本"),
         QStringLiteral("me@home:1/x")},
        {QStringLiteral("::1"), 6543, QStringLiteral("b%41d"), QStringLiteral("#frag")},
    };
    for (const ServerProfile &profile : cases) {
        const QString uri = store::serverUri(profile);
        SCOPED_TRACE(uri.toStdString());
        EXPECT_TRUE(uri.startsWith(QStringLiteral("postgresql://")));
        // A raw '#' would start a fragment, and a raw space is not valid in a URI.
        EXPECT_FALSE(uri.contains(u' ') || uri.contains(u'#'));
        const UriParts parts = split(uri);
        EXPECT_EQ(parts.user, profile.user);
        EXPECT_EQ(parts.host, profile.host);
        EXPECT_EQ(parts.port, QString::number(profile.port));
        EXPECT_EQ(parts.database, profile.database);
        // The options must be exactly these three, in this order, which proves that no part added
        // an option of its own.
        EXPECT_EQ(
            parts.options,
            QStringList({QStringLiteral("connect_timeout=5"), QStringLiteral("sslmode=prefer"),
                         QStringLiteral("application_name=Pelora")}));
    }
}

} // namespace
