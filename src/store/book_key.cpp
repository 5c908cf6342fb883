/*
 * Finds the key a command-line tool opens a book with, and checks passwords. toolBookKey first
 * tries the default key through keyOpens, which opens the book read-only and turns only a
 * WrongPassword failure into false. Failing that, it takes a password from the file named by
 * --password-file, which takePasswordFileOption strips out of the argument list, or from the
 * terminal with echo off. passwordProblem vets a new password.
 */
#include "book_key.h"

#include "connection.h"
#include "store_error.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace store {
namespace {

// The first line of a password file, without its line end.
QString readPasswordFile(const QString &file)
{
    // Any failure to open becomes an IoError carrying Qt's reason. An empty file reads as an empty
    // password, which toolBookKey refuses.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw StoreError(StoreError::Kind::IoError,
                         QStringLiteral("无法读取密码文件 %1：%2").arg(file, in.errorString()));
    QByteArray line = in.readLine(4096);
    // Both CR and LF are stripped, so a file saved with CRLF line ends gives the same password as
    // one saved with LF.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

QString readHiddenLine(const QString &prompt)
{
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved {};
    // When stdin is not a terminal, tcgetattr fails, echo is left alone and the line is read as it
    // comes.
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // ECHO off hides the typed characters. ECHONL still echoes the newline, so output
        // continues on a fresh line after the prompt.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // Input that ends without a newline still returns what was typed.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(char(c));
    // The saved settings come back whether the loop ended on a newline or at end of input.
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

bool keyOpens(const QString &path, const QString &key)
{
    try {
        // The connection is dropped at once; only whether the open throws matters.
        Connection::open(path, key, Connection::OpenMode::ReadOnly);
        return true;
    } catch (const StoreError &e) {
        // A missing, damaged or locked file rethrows, so the caller never mistakes it for a wrong
        // password.
        if (e.kind() == StoreError::Kind::WrongPassword)
            return false;
        throw;
    }
}

QString passwordProblem(const QString &password, const QString &defaultKey)
{
    if (password.isEmpty())
        return QStringLiteral("账本密码不能为空。");
    if (password == defaultKey)
        return QStringLiteral("这个密码和设置文件中的默认数据库密码相同，请换一个。");
    return {};
}

QString takePasswordFileOption(QStringList &arguments)
{
    const QString option = QStringLiteral("--password-file");
    QString file;
    // The index advances only when nothing was removed, because a removal shifts the next argument
    // into place. Every occurrence is removed, and the last one wins.
    for (qsizetype i = 0; i < arguments.size();) {
        if (arguments[i] == option) {
            if (i + 1 >= arguments.size())
                throw StoreError(StoreError::Kind::Usage,
                                 QStringLiteral("--password-file 后面要写密码文件的名字"));
            file = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i].startsWith(option + u'=')) {
            // An empty value after '=' gives an empty name, which callers treat as no option.
            file = arguments[i].mid(option.size() + 1);
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    return file;
}

QString wrongBookPasswordMessage()
{
    return QStringLiteral("账本密码不正确");
}

QString toolBookKey(const QString &path, const QString &defaultKey, const QString &passwordFile)
{
    // A missing or foreign file is reported by the caller's own open.
    if (!QFileInfo::exists(path) || keyOpens(path, defaultKey))
        return defaultKey;
    QString password;
    if (!passwordFile.isEmpty()) {
        password = readPasswordFile(passwordFile);
    } else if (::isatty(STDIN_FILENO)) {
        password
            = readHiddenLine(QStringLiteral("账本 %1 有自己的密码，请输入账本密码：").arg(path));
    } else {
        throw StoreError(
            StoreError::Kind::WrongPassword,
            QStringLiteral("账本 %1 有自己的密码（或者文件已经损坏）：请在终端上运行并输入"
                           "账本密码，或者用 --password-file FILE 指定存放密码的文件")
                .arg(path));
    }
    // An empty password is refused before any open is tried.
    if (password.isEmpty() || !keyOpens(path, password))
        throw StoreError(StoreError::Kind::WrongPassword,
                         wrongBookPasswordMessage() + QStringLiteral("：打不开 %1").arg(path));
    return password;
}

} // namespace store
