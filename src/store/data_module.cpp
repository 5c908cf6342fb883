#include "data_module.h"

#include "schema.h"
#include "statements.h"
#include "store_error.h"
#include "transaction.h"

#include <QFileInfo>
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
    : QObject(parent), m_databasePath(databasePath), m_password(password)
{
    setObjectName(QStringLiteral("x_Data"));
    if (lockBook())
        open();
}

void DataModule::open()
{
    openAndReadSettings();
    bringSchemaUpToDate();
}

DataModule::~DataModule()
{
    // The connection goes before the lock that guards it.
    m_viewQuery.reset();
    m_settingsQuery.reset();
    m_connection.reset();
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
    closeConnection();
    m_password = key;
    m_startupError.clear();
    m_startupKind = StoreError::Kind::MissingFile;
    open();
}

void DataModule::openAndReadSettings()
{
    try {
        m_connection = Connection::open(m_databasePath, m_password);
        try {
            checkSchemaVersion(*m_connection);
        } catch (const StoreError &) {
            // Nothing of a newer program's file is read or written.
            m_connection.reset();
            throw;
        }
        m_settingsQuery = std::make_unique<Query>(*m_connection);
        m_settingsQuery->setSql(statements::selectSettingsRow());
        m_settingsQuery->open();
        m_startPageCode = m_settingsQuery->fieldByName(QStringLiteral("skinx")).asString();
    } catch (const StoreError &e) {
        m_startupKind = e.kind();
        m_startupError = e.message();
        m_startPageCode.clear();
    }
}

void DataModule::bringSchemaUpToDate()
{
    if (!m_connection)
        return;
    m_viewQuery = std::make_unique<Query>(*m_connection);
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
            PreparedStatement st(*m_connection,
                                 QStringLiteral("select name, sql from sqlite_master "
                                                "where type = 'view'"),
                                 {});
            while (st.step())
                stored.insert(st.value(0).toString().toLower(), st.value(1).toString());
        }
        for (const ViewDefinition &v : views) {
            const auto found = stored.constFind(v.name);
            if (found == stored.cend()
                || comparable(*found, v.name)
                    != comparable(m_connection->translate(v.create), v.name))
                current = false;
        }
        if (current && schemaVersion(*m_connection) == SchemaVersion) {
            m_viewsRebuilt = true;
            return;
        }
        // All in one transaction: a crash or a full disk leaves the schema and the
        // views as they were, and the next start tries again.
        Transaction tx(*m_connection);
        const bool upgraded = upgradeSchema(*m_connection);
        for (const ViewDefinition &v : current ? std::span<const ViewDefinition>() : views) {
            if (stored.contains(v.name)) {
                m_viewQuery->setSql(v.drop);
                m_viewQuery->execSql();
            }
            m_viewQuery->setSql(v.create);
            m_viewQuery->execSql();
        }
        tx.commit();
        m_schemaUpgraded = upgraded;
        m_viewsRebuilt = true;
        m_viewsChanged = !current;
    } catch (const StoreError &) {
        // The schema and the views stay as they were; the next start tries again.
    }
}

void DataModule::closeConnection()
{
    m_settingsQuery.reset();
    m_viewQuery.reset();
    m_connection.reset();
}

} // namespace store
