// Keys and input-method text typed into a grid right after a click or 增加 reach the cell.
#include "hosted_page.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/page_context.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gmock/gmock.h>

namespace {

using namespace Qt::StringLiterals;

// An editable grid over a batch query with an 增加 button that appends a row and
// gives the grid the keyboard, the way the members grid and the category grids work.
class GridPage : public QWidget
{
public:
    GridPage(const widgets::PageContext &context, const QString &sql, const QStringList &hidden,
             QString nameField)
        : m_nameField(std::move(nameField))
        , m_query(new store::Query(context.db, this))
        , m_grid(new widgets::DataGrid(context.messages, this))
    {
        m_grid->setObjectName(u"grid"_s);
        m_grid->setQuery(m_query);
        m_grid->setFitToWidth(true);
        auto *add = new QPushButton(u"增加"_s, this);
        add->setObjectName(u"add"_s);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(add);
        layout->addWidget(m_grid, 1);
        m_query->setSql(sql);
        m_query->open();
        for (const QString &field : hidden)
            m_grid->setColumnHidden(field);
        connect(add, &QPushButton::clicked, this, [this] {
            m_grid->appendRow();
            m_grid->setFocus();
        });
    }

    widgets::DataGrid *grid() const { return m_grid; }
    store::Query &query() const { return *m_query; }
    const QString &nameField() const { return m_nameField; }

private:
    QString m_nameField;
    store::Query *m_query;
    widgets::DataGrid *m_grid;
};

class MembersPage final : public GridPage
{
public:
    explicit MembersPage(const widgets::PageContext &context, QWidget *parent = nullptr)
        : GridPage(context, u"select id,sys_name as 用户名 ,sys_pwd as 密码 from s_user"_s,
                   {u"id"_s}, u"用户名"_s)
    {
        setParent(parent);
    }
};

class CategoryPage final : public GridPage
{
public:
    explicit CategoryPage(const widgets::PageContext &context, QWidget *parent = nullptr)
        : GridPage(context,
                   u"select id,f_id,f_class,f_name as 项目名称,f_pinyin as 快速代码 from s_fenlei "
                   "where f_id=(select min(id) from s_fenlei where f_id=0 and f_class='Z')"_s,
                   {u"id"_s, u"f_id"_s, u"f_class"_s}, u"项目名称"_s)
    {
        setParent(parent);
        // A press stamps the row's class, as the category pages do.
        connect(grid(), &widgets::DataGrid::mousePressed, this,
                [this] { query().setFieldValue(u"f_class"_s, u"Z"_s); });
    }
};

// What is typed, and how it is delivered to the focused widget.
struct Typing
{
    const char *name;
    QString text;
    std::function<void(const QString &)> type;
};

// Each key goes where the keyboard is at that moment, as real keys do.
void typeKeys(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// An input method hands over finished Chinese text as one commit string.
void commitText(const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
}

// The usual way: the pinyin is composed first, then the characters are committed.
void composeThenCommit(const QString &text)
{
    QInputMethodEvent composing(u"laopo"_s, {});
    QApplication::sendEvent(QApplication::focusWidget(), &composing);
    commitText(text);
}

class GridTypingTest : public testsupport::HostedPage<GridPage>
{
protected:
    template<typename Made> void openPage()
    {
        open<Made>();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    // Clicks the middle of a row's name cell.
    void clickName(int row)
    {
        widgets::DataGrid *grid = page->grid();
        const QModelIndex cell
            = grid->model()->index(row, page->query().fieldIndex(page->nameField()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }

    // Waits past a double click's interval, so an editor opened late would be open
    // now, then ends the edit with Enter and gives the row's name as the query holds it.
    QString finishAndReadName(int row)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QWidget *focused = QApplication::focusWidget();
        if (focused)
            QTest::keyClick(focused, Qt::Key_Return);
        QCoreApplication::processEvents();
        return page->query().value(row, page->query().fieldIndex(page->nameField())).toString();
    }

    const std::vector<Typing> typings {
        {"keys", u"abc"_s, typeKeys},
        {"input method", u"老婆"_s, commitText},
        {"input method, composed first", u"老婆"_s, composeThenCommit},
    };
};

TEST_F(GridTypingTest, TextTypedRightAfterAClickOnTheNewRowReachesTheCell)
{
    for (const bool members : {true, false}) {
        for (const Typing &typing : typings) {
            SCOPED_TRACE(std::string(members ? "members: " : "categories: ") + typing.name);
            if (members)
                openPage<MembersPage>();
            else
                openPage<CategoryPage>();
            click("add");
            const int row = page->query().currentRow();
            ASSERT_EQ(row, page->query().recordCount() - 1);
            clickName(row);
            typing.type(typing.text);
            EXPECT_EQ(finishAndReadName(row), typing.text);
            EXPECT_TRUE(messages.isEmpty());
        }
    }
}

// A click on a saved row that is current, then typing: the text goes into its name.
TEST_F(GridTypingTest, TextTypedRightAfterAClickOnTheCurrentRowReachesTheCell)
{
    for (const Typing &typing : typings) {
        SCOPED_TRACE(typing.name);
        openPage<MembersPage>();
        page->grid()->setFocus();
        page->query().setCurrentRow(0);
        clickName(0);
        typing.type(typing.text);
        EXPECT_THAT(finishAndReadName(0).toStdString(),
                    testing::HasSubstr(typing.text.toStdString()));
    }
}

// Without a click: 增加, then the keyboard at once.
TEST_F(GridTypingTest, TextTypedRightAfterAddingReachesTheCell)
{
    for (const Typing &typing : typings) {
        SCOPED_TRACE(typing.name);
        openPage<CategoryPage>();
        click("add");
        const int row = page->query().currentRow();
        page->grid()->setCurrentIndex(
            page->grid()->model()->index(row, page->query().fieldIndex(page->nameField())));
        typing.type(typing.text);
        EXPECT_EQ(finishAndReadName(row), typing.text);
    }
}

} // namespace

// A double click still opens the clicked cell's editor on its name, current row or not.
TEST_F(GridTypingTest, DoubleClickOpensTheEditorOnTheName)
{
    openPage<MembersPage>();
    click("add");
    page->query().setFieldValue(page->nameField(), u"老婆"_s);
    widgets::DataGrid *grid = page->grid();
    const int name = page->query().fieldIndex(page->nameField());
    for (const int row : {0, 1, 1}) {
        SCOPED_TRACE(row);
        grid->setFocus();
        const QModelIndex cell = grid->model()->index(row, name);
        // The second click goes to whatever the first one left under the mouse.
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QWidget *under = grid->viewport()->childAt(at);
        QWidget *second = under ? under : grid->viewport();
        const QPoint there = second->mapFrom(grid->viewport(), at);
        QTest::mousePress(second, Qt::LeftButton, {}, there);
        QTest::mouseDClick(second, Qt::LeftButton, {}, there);
        QTest::mouseRelease(second, Qt::LeftButton, {}, there);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), cell.data(Qt::EditRole).toString());
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->indexWidget(cell), nullptr);
    }
    EXPECT_TRUE(messages.isEmpty());
}
