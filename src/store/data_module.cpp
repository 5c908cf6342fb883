#include "data_module.h"

#include "schema.h"
#include "statements.h"
#include "store_error.h"
#include "transaction.h"

#include <QFileInfo>
#include <QThread>
#include <span>

namespace store {
namespace {

struct ViewDefinition
{
    QString name;
    QString drop;
    QString create;
};

// A view's text from its name on, blanks folded: the engine keeps that part of
// the statement as written and puts its own "CREATE VIEW " before it.
QString comparable(const QString &sql, const QString &name)
{
    const qsizetype at = sql.indexOf(name, 0, Qt::CaseInsensitive);
    QString text = (at < 0 ? sql : sql.mid(at)).simplified();
    while (text.endsWith(u';'))
        text.chop(1);
    return text;
}

} // namespace

DataModule::DataModule(const QString &databasePath, const QString &password, QObject *parent)
    : DataModule(databasePath, password, Opening::AtOnce, parent)
{
}

DataModule::DataModule(const QString &databasePath, const QString &password, Opening opening,
                       QObject *parent)
    : QObject(parent), m_databasePath(databasePath), m_password(password)
{
    setObjectName(QStringLiteral("x_Data"));
    if (!lockBook())
        return;
    if (opening == Opening::InBackground)
        openInBackground();
    else
        open();
}

DataModule::DataModule(const ServerAddress &server, Opening opening, QObject *parent)
    : QObject(parent), m_databasePath(server.uri), m_server(server)
{
    setObjectName(QStringLiteral("x_Data"));
    if (opening == Opening::InBackground)
        openInBackground();
    else
        open();
}

DataModule::~DataModule()
{
    // A background opening ends before its result goes; the connection goes before
    // the lock that guards it.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
    m_workerResult.reset();
    m_connection.reset();
}

void DataModule::open()
{
    takeIn(m_server ? openServerBook(*m_server) : openFile(m_databasePath, m_password));
}

void DataModule::openInBackground()
{
    auto result = std::make_shared<Opened>();
    m_workerResult = result;
    m_worker = QThread::create(
        [result, path = m_databasePath, password = m_password, server = m_server] {
            *result = server ? openServerBook(*server) : openFile(path, password);
        });
    m_worker->setObjectName(QStringLiteral("bookopening"));
    connect(m_worker, &QThread::finished, this, [this] {
        if (!m_worker)
            return; // waitUntilOpened() took the result in
        waitUntilOpened();
        Q_EMIT opened();
    });
    m_worker->start();
}

void DataModule::waitUntilOpened()
{
    if (!m_worker)
        return;
    m_worker->wait();
    // Deleted later: its finished() may be on its way to this module.
    m_worker->deleteLater();
    m_worker = nullptr;
    Opened book = std::move(*m_workerResult);
    m_workerResult.reset();
    takeIn(std::move(book));
}

void DataModule::takeIn(Opened book)
{
    m_connection = std::move(book.connection);
    m_startPageCode = book.startPageCode;
    m_viewsRebuilt = book.viewsRebuilt;
    m_viewsChanged = book.viewsChanged;
    m_schemaUpgraded = book.schemaUpgraded;
    if (book.error) {
        m_startupKind = book.error->kind();
        m_startupError = book.error->message();
    }
}

QString DataModule::startupFailureMessage()
{
    return QStringLiteral("系统性错误：系统组件缺失或文件损坏！");
}

QString DataModule::alreadyOpenMessage(const QString &databasePath)
{
    return BookLock::alreadyOpenMessage(databasePath);
}

QString DataModule::lockPath(const QString &databasePath)
{
    return BookLock::path(databasePath);
}

Connection &DataModule::connection() const
{
    if (!m_connection)
        throw StoreError(m_startupError.isEmpty() ? StoreError::Kind::MissingFile : m_startupKind,
                         m_startupError.isEmpty() ? QStringLiteral("数据库没有打开")
                                                  : m_startupError);
    return *m_connection;
}

bool DataModule::lockBook()
{
    if (m_server)
        return true;
    // One process per book: the lock file beside it names the holder and is released
    // when that process ends, however it ends. A missing book needs no lock: opening
    // it says that it is missing.
    if (!QFileInfo::exists(m_databasePath))
        return true;
    m_lock = std::make_unique<BookLock>(m_databasePath);
    if (m_lock->held())
        return true;
    m_startupKind = m_lock->errorKind();
    m_startupError = m_lock->message();
    return false;
}

const BookLock::Holder &DataModule::lockHolder() const
{
    static const BookLock::Holder nobody;
    return m_lock ? m_lock->holder() : nobody;
}

bool DataModule::mayOpenAnyway() const
{
    return !m_connection
        && (m_startupKind == StoreError::Kind::LockedElsewhere
            || m_startupKind == StoreError::Kind::NoLockFile);
}

void DataModule::openAnyway()
{
    if (!mayOpenAnyway())
        return;
    if (m_startupKind == StoreError::Kind::LockedElsewhere && !m_lock->takeOver()) {
        m_startupKind = m_lock->errorKind();
        m_startupError = m_lock->message();
        return;
    }
    // Without a lock file the book is opened all the same, as the user chose.
    m_startupError.clear();
    m_startupKind = StoreError::Kind::MissingFile;
    open();
}

void DataModule::openWithKey(const QString &key)
{
    waitUntilOpened();
    closeConnection();
    m_password = key;
    m_startupError.clear();
    m_startupKind = StoreError::Kind::MissingFile;
    open();
}

DataModule::Opened DataModule::openFile(const QString &path, const QString &password)
{
    Opened book = connectAndRead([&] {
        auto connection = Connection::open(path, password);
        // The program's own connection keeps what the whole-history reports read at a
        // million entries (about 45 MB for the category report), so a refresh decrypts
        // nothing again. The engine takes cache pages only as it reads them: a small
        // book uses no more. Other connections (backups, checks, tools) keep the
        // store's 32 MiB, so a backup beside the program does not double the peak.
        connection->execNative(QStringLiteral("PRAGMA cache_size = -65536"));
        return connection;
    });
    bringSchemaUpToDate(book);
    return book;
}

DataModule::Opened DataModule::openServerBook(const ServerAddress &server)
{
    Opened book = connectAndRead([&] { return Connection::openServer(server); });
    bringServerSchemaUpToDate(book);
    return book;
}

// Connects, refuses a book of a newer program and reads the settings row; a failure
// is kept in the result, not thrown.
DataModule::Opened
DataModule::connectAndRead(const std::function<std::unique_ptr<Connection>()> &connect)
{
    Opened book;
    try {
        book.connection = connect();
        try {
            checkSchemaVersion(*book.connection);
        } catch (const StoreError &) {
            // Nothing of a newer program's book is read or written.
            book.connection.reset();
            throw;
        }
        readSettings(book);
    } catch (const StoreError &e) {
        book.error = e;
        book.startPageCode.clear();
    }
    return book;
}

void DataModule::readSettings(Opened &book)
{
    Query settings(*book.connection);
    settings.setSql(statements::selectSettingsRow());
    settings.open();
    book.startPageCode = settings.fieldByName(QStringLiteral("skinx")).asString();
}

void DataModule::bringSchemaUpToDate(Opened &book)
{
    if (!book.connection)
        return;
    Connection &db = *book.connection;
    const ViewDefinition views[] = {
        {QStringLiteral("v_fenlei"), statements::dropCategoryView(),
         statements::createCategoryView()},
        {QStringLiteral("s_z_all"), statements::dropEntryView(), statements::createEntryView()},
    };
    try {
        // Only a view that is missing or differs from the program's is written, so a
        // normal start changes nothing in the file.
        bool current = true;
        QHash<QString, QString> stored;
        {
            PreparedStatement st(db,
                                 QStringLiteral("select name, sql from sqlite_master "
                                                "where type = 'view'"),
                                 {});
            while (st.step())
                stored.insert(st.value(0).toString().toLower(), st.value(1).toString());
        }
        for (const ViewDefinition &v : views) {
            const auto found = stored.constFind(v.name);
            if (found == stored.cend()
                || comparable(*found, v.name) != comparable(db.translate(v.create), v.name))
                current = false;
        }
        if (current && schemaVersion(db) == SchemaVersion) {
            book.viewsRebuilt = true;
            return;
        }
        // All in one transaction: a crash or a full disk leaves the schema and the
        // views as they were, and the next start tries again.
        Query viewQuery(db);
        Transaction tx(db);
        const bool upgraded = upgradeSchema(db);
        for (const ViewDefinition &v : current ? std::span<const ViewDefinition>() : views) {
            if (stored.contains(v.name)) {
                viewQuery.setSql(v.drop);
                viewQuery.execSql();
            }
            viewQuery.setSql(v.create);
            viewQuery.execSql();
        }
        tx.commit();
        book.schemaUpgraded = upgraded;
        book.viewsRebuilt = true;
        book.viewsChanged = !current;
    } catch (const StoreError &e) {
        // The schema and the views stay as they were; the next start tries again. A
        // book of an older format cannot be worked on without its new tables, so that
        // failure is told instead of pages failing one by one.
        refuseUnfinishedUpgrade(book, e);
    }
}

void DataModule::bringServerSchemaUpToDate(Opened &book)
{
    if (!book.connection)
        return;
    Connection &db = *book.connection;
    try {
        // The server keeps the views as it parsed them, not as written: they are made
        // again with the upgrade that may have changed what they read.
        if (schemaVersion(db) == SchemaVersion) {
            book.viewsRebuilt = true;
            return;
        }
        Query viewQuery(db);
        Transaction tx(db);
        const bool upgraded = upgradeSchema(db);
        // The entry view reads the category view: it goes first and comes back last.
        const QString steps[] = {statements::dropEntryView(), statements::dropCategoryView(),
                                 statements::createCategoryView(), statements::createEntryView()};
        for (const QString &step : steps) {
            viewQuery.setSql(step);
            viewQuery.execSql();
        }
        tx.commit();
        book.schemaUpgraded = upgraded;
        book.viewsRebuilt = true;
        book.viewsChanged = true;
    } catch (const StoreError &e) {
        refuseUnfinishedUpgrade(book, e);
    }
}

void DataModule::refuseUnfinishedUpgrade(Opened &book, const StoreError &failure)
{
    int version = SchemaVersion;
    try {
        version = schemaVersion(*book.connection);
    } catch (const StoreError &) {
        version = -1;
    }
    if (version == SchemaVersion)
        return;
    book.error
        = StoreError(failure.kind(),
                     QStringLiteral("账本文件是旧的数据格式，需要升级后才能使用，但升级没有完成：")
                         + failure.message(),
                     failure.details());
    book.connection.reset();
}

void DataModule::closeConnection()
{
    waitUntilOpened();
    m_connection.reset();
}

} // namespace store
