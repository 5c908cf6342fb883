#pragma once

#include "hosted_page.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/query_model.h"

#include <QCoreApplication>
#include <QTest>

// The hosted page of the accounts suites: a starter database, scripted messages and
// one page under test, opened on a chosen day (15 June 2026 unless told), with
// helpers to type into and click the page's grid and to read the stored data.
template<typename Page> class PageFixture : public testsupport::HostedPage<Page>
{
protected:
    explicit PageFixture(testsupport::Engine engine = testsupport::Engine::File)
        : testsupport::HostedPage<Page>(engine), db(this->database.db())
    {
    }

    Page &open(const QDate &today = QDate(2026, 6, 15))
    {
        this->clock.set(QDateTime(today, QTime(10, 0)));
        return testsupport::HostedPage<Page>::open();
    }

    // Types a value into a cell of the grid, as its editor would hand it over.
    bool type(widgets::DataGrid *grid, int row, const QString &field, const QVariant &value)
    {
        auto *model = grid->queryModel();
        return model->setData(model->index(row, model->columnOf(field)), value);
    }

    // Clicks a visible cell of the grid with the mouse.
    void clickCell(widgets::DataGrid *grid, int row, const QString &field)
    {
        auto *model = grid->queryModel();
        const QRect r = grid->visualRect(model->index(row, model->columnOf(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }

    // Opens the editor of a cell, as a double click would, and returns it.
    QWidget *editorOf(widgets::DataGrid *grid, int row, const QString &field)
    {
        auto *model = grid->queryModel();
        const QModelIndex index = model->index(row, model->columnOf(field));
        grid->setCurrentIndex(index);
        grid->edit(index);
        QCoreApplication::processEvents();
        return grid->indexWidget(index);
    }

    QVariant scalar(const QString &statement, const store::Params &params = {})
    {
        store::Query q(db);
        q.setSql(statement);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParameter(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }

    qlonglong count(const char *table)
    {
        return scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table))
            .toLongLong();
    }

    using Kind = widgets::ScriptedMessageService::Kind;
    using Message = widgets::ScriptedMessageService::Message;

    store::Connection &db;
};
