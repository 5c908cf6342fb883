#include "data_module.h"

#include "schema.h"
#include "statements.h"
#include "store_error.h"
#include "transaction.h"

#include <QFileInfo>
#include <QLockFile>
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
    : QObject(parent)
{
    setObjectName(QStringLiteral("x_Data"));
    if (!lockBook(databasePath))
        return;
    openAndReadSettings(databasePath, password);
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
    return QStringLiteral("账本已经打开了：另一个正在运行的Pelora家庭记账本软件正在使用 %1。"
                          "请切换到那个窗口记账，不要同时打开两次。")
        .arg(databasePath);
}

QString DataModule::lockPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

Connection &DataModule::connection() const
{
    if (!m_connection)
        throw StoreError(m_startupError.isEmpty() ? StoreError::Kind::MissingFile : m_startupKind,
                         m_startupError.isEmpty() ? QStringLiteral("数据库没有打开")
                                                  : m_startupError);
    return *m_connection;
}

bool DataModule::lockBook(const QString &databasePath)
{
    // One process per book: the lock file beside it names the holder and is released
    // when that process ends, however it ends.
    m_lock = std::make_unique<QLockFile>(lockPath(databasePath));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    // A start killed between making the lock file and writing its holder into it
    // leaves a file that names nobody. A live holder keeps a native lock on its file
    // from the moment it makes it, so removing the file fails while one is there.
    qint64 pid = 0;
    QString host, program;
    if (m_lock->error() == QLockFile::LockFailedError && !m_lock->getLockInfo(&pid, &host, &program)
        && m_lock->removeStaleLockFile() && m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_startupKind = StoreError::Kind::AlreadyOpen;
        m_startupError = alreadyOpenMessage(databasePath);
        m_lock.reset();
        return false;
    }
    // A folder that refuses the lock file refuses the journal as well; opening the
    // file says which.
    m_lock.reset();
    return true;
}

void DataModule::openAndReadSettings(const QString &databasePath, const QString &password)
{
    try {
        m_connection = Connection::open(databasePath, password);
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
