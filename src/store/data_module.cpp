#include "data_module.h"

#include "statements.h"
#include "store_error.h"

namespace store {

Tx_Data::Tx_Data(const QString &databasePath, const QString &password, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("x_Data"));
    openAndReadSettings(databasePath, password);
    rebuildViews();
}

Tx_Data::~Tx_Data() = default;

QString Tx_Data::startupFailureMessage()
{
    return QStringLiteral("系统性错误：系统组件缺失或文件损坏！");
}

Connection &Tx_Data::ADOConnection1() const
{
    if (!m_connection)
        throw StoreError(StoreError::Kind::MissingFile,
                         m_startupError.isEmpty() ? QStringLiteral("数据库没有打开")
                                                  : m_startupError);
    return *m_connection;
}

void Tx_Data::openAndReadSettings(const QString &databasePath, const QString &password)
{
    try {
        m_connection = Connection::open(databasePath, password);
        m_query1 = std::make_unique<Query>(*m_connection);
        m_query1->setSql(statements::selectSettingsRow());
        m_query1->open();
        m_startPageCode = m_query1->fieldByName(QStringLiteral("skinx")).asString();
    } catch (const StoreError &e) {
        m_startupError = e.message();
        m_startPageCode.clear();
    }
}

void Tx_Data::rebuildViews()
{
    if (!m_connection)
        return;
    m_query3 = std::make_unique<Query>(*m_connection);
    const QString steps[] = {statements::dropViewFenlei(), statements::createViewFenlei(),
                             statements::dropViewEntries(), statements::createViewEntries()};
    try {
        for (const QString &statement : steps) {
            m_query3->setSql(statement);
            m_query3->execSql();
        }
        m_viewsRebuilt = true;
    } catch (const StoreError &) {
        // The first statement that fails ends the rebuild without a word.
    }
}

} // namespace store
