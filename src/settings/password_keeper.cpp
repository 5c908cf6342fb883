// libsecret's headers first: GLib names a struct member "signals".
#include <libsecret/secret.h>

#include "password_keeper.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace settings {
namespace {

// How long one call to the secret store may take before it is cancelled.
constexpr int CallTimeoutMs = 3000;

QByteArray bookAttribute(const QString &bookPath)
{
    const QFileInfo info(bookPath);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toUtf8();
}

// Whether a session bus can be reached at all; without one nothing is tried (GLib
// would otherwise try to start one).
bool sessionBusExpected()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

// One call to the secret store, shared with the thread that makes it: a thread that
// does not come back in time keeps it alive after the caller has gone on.
struct Call
{
    using Body = std::function<std::optional<QString>(GCancellable *, GError **)>;
    explicit Call(Body b) : body(std::move(b)), cancellable(g_cancellable_new()) { }
    ~Call()
    {
        if (error)
            g_error_free(error);
        g_object_unref(cancellable);
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    Body body;
    GCancellable *cancellable;
    GError *error = nullptr;
    std::optional<QString> result;
};

class DesktopKeeper final : public PasswordKeeper
{
public:
    DesktopKeeper()
        : m_schema(secret_schema_new("cn.pelora.BookPassword", SECRET_SCHEMA_NONE, "book",
                                     SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr))
    {
    }
    ~DesktopKeeper() override { secret_schema_unref(m_schema); }
    DesktopKeeper(const DesktopKeeper &) = delete;
    DesktopKeeper &operator=(const DesktopKeeper &) = delete;

    bool available() override
    {
        if (!m_available) {
            m_available = false;
            QString why;
            if (sessionBusExpected())
                m_available = run(lookup(QByteArray()), &why).has_value() && why.isEmpty();
        }
        return *m_available;
    }

    std::optional<QString> find(const QString &bookPath) override
    {
        if (!available())
            return std::nullopt;
        QString why;
        const auto found = run(lookup(bookAttribute(bookPath)), &why);
        return found && !found->isNull() ? found : std::nullopt;
    }

    QString save(const QString &bookPath, const QString &password) override
    {
        if (!available())
            return noSecretStoreNote();
        SecretSchema *schema = secret_schema_ref(m_schema);
        const QByteArray book = bookAttribute(bookPath);
        const QByteArray secret = password.toUtf8();
        const QByteArray label
            = QStringLiteral("Pelora账本密码 %1").arg(QString::fromUtf8(book)).toUtf8();
        QString why;
        run(
            [schema, book, secret, label](GCancellable *c, GError **e) {
                secret_password_store_sync(schema, SECRET_COLLECTION_DEFAULT, label.constData(),
                                           secret.constData(), c, e, "book", book.constData(),
                                           nullptr);
                secret_schema_unref(schema);
                return std::optional<QString>(QString());
            },
            &why);
        return why.isEmpty() ? QString() : QStringLiteral("账本密码没有记住：%1").arg(why);
    }

    void forget(const QString &bookPath) override
    {
        if (!available())
            return;
        SecretSchema *schema = secret_schema_ref(m_schema);
        const QByteArray book = bookAttribute(bookPath);
        QString why;
        run(
            [schema, book](GCancellable *c, GError **e) {
                secret_password_clear_sync(schema, c, e, "book", book.constData(), nullptr);
                secret_schema_unref(schema);
                return std::optional<QString>(QString());
            },
            &why);
    }

private:
    // A lookup: the password found, a null QString when there is none.
    Call::Body lookup(const QByteArray &book)
    {
        SecretSchema *schema = secret_schema_ref(m_schema);
        return [schema, book](GCancellable *c, GError **e) {
            gchar *found
                = secret_password_lookup_sync(schema, c, e, "book", book.constData(), nullptr);
            secret_schema_unref(schema);
            QString password;
            if (found) {
                password = QString::fromUtf8(found);
                secret_password_free(found);
            }
            return std::optional<QString>(password);
        };
    }

    // Runs one call in a thread of its own while events go on, cancelled after the
    // timeout. Its result, or nothing (and why) when it failed or took too long.
    std::optional<QString> run(Call::Body body, QString *why)
    {
        auto call = std::make_shared<Call>(std::move(body));
        QThread *thread = QThread::create(
            [call] { call->result = call->body(call->cancellable, &call->error); });
        QEventLoop loop;
        QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(CallTimeoutMs, &loop, [&loop, call] {
            g_cancellable_cancel(call->cancellable);
            loop.quit();
        });
        thread->start();
        if (!thread->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!thread->wait(CallTimeoutMs)) {
            // Cancelled and still not back: the thread is left to end by itself, and the
            // store is not asked again.
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            m_available = false;
            *why = QStringLiteral("桌面的密码库没有回应");
            return std::nullopt;
        }
        delete thread;
        if (call->error) {
            *why = QString::fromUtf8(call->error->message);
            return std::nullopt;
        }
        if (g_cancellable_is_cancelled(call->cancellable)) {
            *why = QStringLiteral("桌面的密码库没有回应");
            return std::nullopt;
        }
        return call->result;
    }

    SecretSchema *m_schema;
    std::optional<bool> m_available;
};

} // namespace

QString noSecretStoreNote()
{
    return QStringLiteral("没有可用的桌面密码库，账本密码无法记住；每次启动时请输入账本密码。");
}

std::unique_ptr<PasswordKeeper> desktopPasswordKeeper()
{
    return std::make_unique<DesktopKeeper>();
}

} // namespace settings
