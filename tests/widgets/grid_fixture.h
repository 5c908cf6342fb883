#pragma once

#include "store/query.h"
#include "temp_database.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"
#include "widgets/query_model.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <memory>

// A starter database, a scripted message service and a grid over a query on it.
class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        query = std::make_unique<store::Query>(database.db());
        grid = std::make_unique<widgets::DataGrid>(messages);
        grid->resize(640, 300);
    }

    void TearDown() override
    {
        grid.reset();
        query.reset();
    }

    // Opens the statement and shows it; the model is watched by Qt's model tester.
    void show(const QString &sql)
    {
        query->setSql(sql);
        query->open();
        grid->setQuery(query.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            grid->queryModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QModelIndex cell(int row, const QString &field) const
    {
        return grid->queryModel()->index(row, query->fieldIndex(field));
    }

    // The first value of a statement run on a fresh query.
    QVariant scalar(const QString &sql)
    {
        store::Query q(database.db());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }

    testsupport::TempDatabase database;
    widgets::ScriptedMessageService messages;
    std::unique_ptr<store::Query> query;
    std::unique_ptr<widgets::DataGrid> grid;
    std::unique_ptr<QAbstractItemModelTester> tester;
};
