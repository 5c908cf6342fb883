/*
 * Makes files and folders that only their owner may use, and narrows existing files. Each call
 * goes straight to the POSIX calls and sets the mode after creation, so whatever bits the umask
 * removed are put back and nothing beyond owner access is ever added.
 */
#include "file_modes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

bool createPrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd
        = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (fd < 0)
        return false;
    // The umask may have taken bits the mode asked for; never more than it gives.
    const bool ok = ::fchmod(fd, PrivateFileMode) == 0;
    ::close(fd);
    return ok;
}

bool makeFilePrivate(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), PrivateFileMode) == 0;
}

bool makePrivateFolder(const QString &path)
{
    // Uses the cleaned absolute path so that the recursion reaches the root, where the parent
    // equals the path and the recursion stops.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !QFileInfo(parent).isDir() && !makePrivateFolder(parent))
        return false;
    const QByteArray name = QFile::encodeName(absolute);
    if (::mkdir(name.constData(), PrivateFolderMode) != 0)
        return errno == EEXIST && QFileInfo(absolute).isDir();
    return ::chmod(name.constData(), PrivateFolderMode) == 0;
}

bool tightenFile(const QString &path)
{
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return false;
    // Keeps only the owner's permission bits, which also clears the set-id and sticky bits.
    return ::chmod(name.constData(), st.st_mode & S_IRWXU) == 0;
}

} // namespace store
