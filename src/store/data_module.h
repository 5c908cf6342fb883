#pragma once

#include "connection.h"
#include "query.h"

#include <QObject>
#include <QString>
#include <memory>

namespace store {

// The shared data module: the one connection of the process and what start-up
// reads through it. Creating it opens the database file, reads the start-page
// code from the settings row and rebuilds the two views.
class Tx_Data : public QObject
{
    Q_OBJECT
public:
    // databasePath is normally the bare "fmy.dll", looked for in the working directory.
    Tx_Data(const QString &databasePath, const QString &password, QObject *parent = nullptr);
    ~Tx_Data() override;

    // The open connection; throws StoreError when the file could not be opened.
    Connection &ADOConnection1() const;
    bool isConnected() const { return m_connection != nullptr; }

    // Text of sys_sys.skinx; empty when start-up could not read it.
    const QString &startPageCode() const { return m_startPageCode; }
    void setStartPageCode(const QString &code) { m_startPageCode = code; }

    // The error that stopped the opening steps (file, settings row), if any.
    bool startupFailed() const { return !m_startupError.isEmpty(); }
    const QString &startupError() const { return m_startupError; }
    // Whether all four view statements ran; a failure stops them silently.
    bool viewsRebuilt() const { return m_viewsRebuilt; }

    // Shown by the program when the opening steps fail.
    static QString startupFailureMessage();

private:
    void openAndReadSettings(const QString &databasePath, const QString &password);
    void rebuildViews();

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Query> m_query1; // reads the settings row
    std::unique_ptr<Query> m_query3; // rebuilds the views
    QString m_startPageCode;
    QString m_startupError;
    bool m_viewsRebuilt = false;
};

} // namespace store
