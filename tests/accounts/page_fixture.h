#pragma once

#include "store/clock.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"
#include "widgets/query_model.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A starter database, scripted messages, a fixed clock and one page under test,
// driven through its named controls.
template<typename Page> class PageFixture : public ::testing::Test
{
protected:
    PageFixture() : db(database.db()) { }

    Page &open(const QDate &today = QDate(2026, 6, 15))
    {
        clock.set(QDateTime(today, QTime(10, 0)));
        page.reset();
        page = std::make_unique<Page>(widgets::PageContext {db, messages, clock}, nullptr);
        page->resize(773, 486);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }

    template<typename T> T *control(const char *name)
    {
        auto *w = page->template findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char *button)
    {
        QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
        QCoreApplication::processEvents();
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

    testsupport::TempDatabase database;
    store::Connection &db;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime()};
    std::unique_ptr<Page> page;
};
