#pragma once

#include "store/connection.h"

#include <QTemporaryDir>
#include <memory>

// A starter database in a temporary folder, filled with generated entries.
class SampleDatabase
{
public:
    explicit SampleDatabase(int entries);
    store::Connection &db() { return *m_connection; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<store::Connection> m_connection;
};

// The entry list statement of the expenditure page, for one class and a date range.
QString entryListSql();
