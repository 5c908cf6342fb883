#pragma once

#include "categories/category_page.h"
#include "hosted_page.h"
#include "store/class_letter.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/query_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

using store::EntryClass;

// One category page hosted on a starter database, driven through its buttons, grids
// and keys.
class CategoryPageFixture : public testsupport::HostedPage<categories::CategoryPage>
{
protected:
    explicit CategoryPageFixture(testsupport::Engine engine = testsupport::Engine::File)
        : HostedPage(engine)
    {
        clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    }

    // A click on the current cell opens its editor after the double-click time;
    // keep that short so tests need not wait.
    void SetUp() override { QGuiApplication::styleHints()->setMouseDoubleClickInterval(5); }

    // A fresh page of the class, shown at its hosted size.
    categories::CategoryPage &open(EntryClass cls)
    {
        if (cls == EntryClass::Income)
            return HostedPage::open<categories::IncomeCategoriesPage>();
        return HostedPage::open<categories::ExpenditureCategoriesPage>();
    }

    widgets::DataGrid *topGrid() const
    {
        return page->findChild<widgets::DataGrid *>(QStringLiteral("DBGridEh4"));
    }
    widgets::DataGrid *childGrid() const
    {
        return page->findChild<widgets::DataGrid *>(QStringLiteral("DBGridEh5"));
    }

    // Answers the question that the button asks.
    void clickAnswering(const char *button, bool ok)
    {
        messages.answer(ok);
        click(button);
        EXPECT_EQ(messages.pendingAnswers(), 0) << button << " asked nothing";
    }

    static QModelIndex cell(widgets::DataGrid *grid, int row, const QString &field)
    {
        return grid->queryModel()->index(row, grid->query()->fieldIndex(field));
    }

    // A mouse press on a cell, as a user picks a row.
    static void clickCell(widgets::DataGrid *grid, int row, const QString &field)
    {
        const QModelIndex index = cell(grid, row, field);
        const bool wasCurrent = grid->currentIndex() == index;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        // A click on the current cell opens its editor a moment later (unless the
        // click counts as the second of a double click).
        if (wasCurrent)
            (void)QTest::qWaitFor([grid] { return openEditor(grid) != nullptr; }, 500);
    }

    static QLineEdit *openEditor(widgets::DataGrid *grid)
    {
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                return e;
        }
        return nullptr;
    }

    // Keys only: types into the grid's current cell and presses Enter.
    static void typeIntoCurrentCell(widgets::DataGrid *grid, const QString &text)
    {
        ASSERT_FALSE(text.isEmpty());
        QLineEdit *editor = openEditor(grid);
        QString rest = text;
        if (editor) {
            editor->selectAll();
        } else {
            sendKey(grid, text.front());
            rest = text.mid(1);
            editor = openEditor(grid);
        }
        ASSERT_NE(editor, nullptr) << "no cell editor opened";
        for (QChar c : rest)
            sendKey(editor, c);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits through a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Moves to the cell with the keyboard's means (no mouse press) and types.
    static void typeIntoCell(widgets::DataGrid *grid, int row, const QString &field,
                             const QString &text)
    {
        grid->setCurrentIndex(cell(grid, row, field));
        typeIntoCurrentCell(grid, text);
    }

    static void sendKey(QWidget *to, QChar c)
    {
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode()
                                                                  : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &release);
    }

    // What a grid shows in one column, top to bottom.
    static QStringList column(widgets::DataGrid *grid, const QString &field)
    {
        QStringList texts;
        for (int row = 0; row < grid->query()->recordCount(); ++row)
            texts << grid->cellText(row, field);
        return texts;
    }

    static int rowOf(widgets::DataGrid *grid, const QString &field, const QString &text)
    {
        return int(column(grid, field).indexOf(text));
    }

    QVariant scalar(const QString &sql, const store::Params &params = {})
    {
        store::Query q(database.db());
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParameter(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }

    int count(const QString &sql, const store::Params &params = {})
    {
        return scalar(sql, params).toInt();
    }

    QVariant idOf(const QString &name)
    {
        return scalar(QStringLiteral("select id from s_fenlei where f_name=:n"),
                      {{QStringLiteral("n"), name}});
    }

    QStringList names(const QString &sql, const store::Params &params = {})
    {
        store::Query q(database.db());
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParameter(it.key(), it.value());
        q.open();
        QStringList result;
        for (int row = 0; row < q.recordCount(); ++row)
            result << q.value(row, 0).toString();
        return result;
    }

    void addEntry(const QVariant &categoryId)
    {
        database.db().exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,"
                                          "s_zhanghuid,s_date,f_class) values "
                                          "(:c,12.5,1,1,'2024-05-01','Z')"),
                           {{QStringLiteral("c"), categoryId}});
    }
};

// The page tests: TEST_Ps run on the file and on a server book, TEST_Fs on the file.
class CategoryPageTest : public testsupport::OnBothEngines<CategoryPageFixture>
{
};

inline const QString TopName = QStringLiteral("项目大类");
inline const QString ChildName = QStringLiteral("项目名称");
inline const QString QuickCode = QStringLiteral("快速代码");
