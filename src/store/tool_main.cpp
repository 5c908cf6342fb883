#include "tool_main.h"

#include "book_key.h"
#include "server_address.h"
#include "store_error.h"

#include <libpq-fe.h>

#include <string>
#include <termios.h>
#include <unistd.h>

namespace store {
namespace {

// Whether a connection string names a password itself (user:password@ in a URI, or a
// password keyword): such a password shows in the process list and the shell history.
bool carriesPassword(const QString &uri)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("服务器地址无法识别：%1").arg(message));
    }
    bool found = false;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            found = true;
    PQconninfoFree(options);
    return found;
}

QString promptHidden(const QString &prompt)
{
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved {};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(char(c));
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace

std::unique_ptr<Connection> openToolServer(const QString &uri)
{
    if (carriesPassword(uri))
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("请不要把服务器密码写在命令行上：用环境变量 PGPASSWORD "
                                        "或 ~/.pgpass 提供，或者在终端上运行，按提示输入。"));
    try {
        return Connection::openServer({uri, {}});
    } catch (const StoreError &e) {
        if (e.kind() != StoreError::Kind::WrongPassword || !::isatty(STDIN_FILENO))
            throw;
    }
    const QString password = promptHidden(QStringLiteral("服务器密码："));
    return Connection::openServer({uri, password});
}

std::unique_ptr<Connection> openToolBook(const QString &target, const QString &defaultKey,
                                         const QString &passwordFile, Connection::OpenMode mode)
{
    if (isServerUri(target))
        return openToolServer(target);
    return Connection::open(target, toolBookKey(target, defaultKey, passwordFile), mode);
}

} // namespace store
