#include "book_lock.h"

#include "file_modes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace store {
namespace {

// Why a file cannot be made in the lock file's folder: the system's error number
// from making and writing a small file there, 0 when that works.
int probeFolder(const QString &lockPath)
{
    const QByteArray probe = QFile::encodeName(lockPath + QStringLiteral(".probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    const char bytes[512] = {};
    if (::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes) || ::fsync(fd) != 0)
        error = errno == 0 ? ENOSPC : errno;
    ::close(fd);
    ::unlink(probe.constData());
    return error;
}

} // namespace

BookLock::BookLock(const QString &databasePath) : m_databasePath(databasePath)
{
    tryTake();
}

BookLock::~BookLock() = default;

QString BookLock::path(const QString &databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

QString BookLock::alreadyOpenMessage(const QString &databasePath)
{
    return QStringLiteral("账本已经打开了：另一个正在运行的Pelora家庭记账本软件正在使用 %1。"
                          "请切换到那个窗口记账，不要同时打开两次。")
        .arg(databasePath);
}

void BookLock::tryTake()
{
    m_lock = std::make_unique<QLockFile>(path(m_databasePath));
    // Age alone never makes a lock stale: a book may stay open for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        takenHere();
        return;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_lock.reset();
        explainNoLockFile();
        return;
    }
    // A start killed between making the lock file and writing its holder into it
    // leaves a file that names nobody. A live holder keeps a native lock on its file
    // from the moment it makes it, so removing the file fails while one is there.
    qint64 pid = 0;
    QString host, program;
    if (!m_lock->getLockInfo(&pid, &host, &program) && m_lock->removeStaleLockFile()
        && m_lock->tryLock(0)) {
        takenHere();
        return;
    }
    m_lock.reset();
    explainHeld();
}

void BookLock::takenHere()
{
    m_status = Status::Held;
    // Qt makes the file with the umask's mode; it names this computer and process only,
    // but like everything beside the book it is the owner's alone.
    makeFilePrivate(path(m_databasePath));
}

void BookLock::explainHeld()
{
    // Qt has already cleared a lock of this computer whose process is gone; what is
    // left names a live process here or a process on another computer.
    const QString lockPath = path(m_databasePath);
    QLockFile reader(lockPath);
    m_holder = {};
    reader.getLockInfo(&m_holder.pid, &m_holder.host, &m_holder.program);
    m_holder.since = QFileInfo(lockPath).lastModified();
    if (m_holder.host.isEmpty() || m_holder.host == QSysInfo::machineHostName()) {
        m_status = Status::AlreadyOpen;
        m_kind = StoreError::Kind::AlreadyOpen;
        m_message = alreadyOpenMessage(m_databasePath);
        return;
    }
    m_status = Status::HeldElsewhere;
    m_kind = StoreError::Kind::LockedElsewhere;
    const QString since = m_holder.since.isValid()
        ? m_holder.since.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        : QStringLiteral("（时间不明）");
    m_message = QStringLiteral("账本已经打开了：电脑“%1”上的Pelora家庭记账本在 %2 打开了 %3，"
                               "还没有关闭（锁文件 %4）。")
                    .arg(m_holder.host, since, m_databasePath, QDir::toNativeSeparators(lockPath));
}

void BookLock::explainNoLockFile()
{
    const QString lockPath = path(m_databasePath);
    const int error = probeFolder(lockPath);
    m_status = Status::NoLockFile;
    m_kind = StoreError::Kind::NoLockFile;
    m_details = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    if (StoreError::isNoSpace(error)) {
        m_message = QStringLiteral("无法创建锁文件 %1：磁盘已满。请腾出磁盘空间后再启动。")
                        .arg(QDir::toNativeSeparators(lockPath));
    } else if (error == EACCES || error == EPERM || error == EROFS) {
        m_kind = StoreError::Kind::FolderNotWritable;
        m_message = QStringLiteral("无法创建锁文件 %1：文件夹 %2 不允许写入，记账数据无法保存。"
                                   "请修改这个文件夹的权限，或者把数据库文件放到可以写入的文件夹。")
                        .arg(QDir::toNativeSeparators(lockPath),
                             QDir::toNativeSeparators(QFileInfo(lockPath).absolutePath()));
    } else {
        m_message = QStringLiteral("无法创建锁文件 %1。").arg(QDir::toNativeSeparators(lockPath));
    }
}

bool BookLock::takeOver()
{
    if (m_status == Status::Held)
        return true;
    if (m_status != Status::HeldElsewhere)
        return false;
    m_lock = std::make_unique<QLockFile>(path(m_databasePath));
    m_lock->setStaleLockTime(0);
    // Removing fails while a process anywhere holds the file's native lock.
    if (m_lock->removeStaleLockFile() && m_lock->tryLock(0)) {
        takenHere();
        m_message.clear();
        return true;
    }
    m_lock.reset();
    explainHeld();
    if (m_status == Status::HeldElsewhere) {
        // Still there and still held: a live program on that computer.
        m_status = Status::AlreadyOpen;
        m_kind = StoreError::Kind::AlreadyOpen;
        m_message = alreadyOpenMessage(m_databasePath);
    }
    return false;
}

} // namespace store
