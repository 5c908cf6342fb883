#include "tool_main.h"

#include "book_key.h"
#include "server_address.h"
#include "store_error.h"

#include <libpq-fe.h>

#include <string>

namespace store {
namespace {

// Whether a connection string names a password itself (user:password@ in a URI, or a
// password keyword): such a password shows in the process list and the shell history.
bool carriesPassword(const QString &uri)
{
    char *error = nullptr;
    // libpq returns null for a string it cannot parse and may hand back its own message, which
    // must be freed with PQfreemem.
    PQconninfoOption *options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw StoreError(StoreError::Kind::Usage,
                         QStringLiteral("服务器地址无法识别：%1").arg(message));
    }
    bool found = false;
    // The option array ends at an entry with a null keyword; a password keyword that is present
    // but empty does not count.
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            found = true;
    PQconninfoFree(options);
    return found;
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
        // Any other failure, or a wrong password with no terminal to ask on, reaches the caller
        // unchanged.
        if (e.kind() != StoreError::Kind::WrongPassword || !::isatty(STDIN_FILENO))
            throw;
    }
    const QString password = readHiddenLine(QStringLiteral("服务器密码："));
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
