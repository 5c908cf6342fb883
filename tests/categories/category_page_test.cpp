// The category pages: opening, moving between top categories, editing and saving.
#include "category_fixture.h"
#include "refused_writes.h"

#include <QApplication>

#include "categories/field_follower.h"

using categories::CategoryPage;

namespace {

// A top category is a row whose f_id is 0; reading them in id order gives the order the top grid
// is expected to show.
const QString TopsOfClass
    = QStringLiteral("select f_name from s_fenlei where f_id=0 and f_class=:c order by id");
// Second-level rows point at their top category through f_id, which holds the parent's id.
const QString ChildrenOf = QStringLiteral("select f_name from s_fenlei where f_id=:p order by id");

// Binds the class letter to :c, as TopsOfClass and the per-class delete below expect.
store::Params classParam(EntryClass cls)
{
    return {{QStringLiteral("c"), store::letter(cls)}};
}

// Each pass inserts one top category with a NULL class before opening, so the count at the end
// shows that opening the page removed it, whichever class the page is.
TEST_P(CategoryPageTest, OpensWithTheClassTreeAndRemovesUnclassifiedTops)
{
    for (EntryClass cls : {EntryClass::Income, EntryClass::Expenditure}) {
        // The letter both labels the pass and makes the unclassified name differ per class, so the
        // second pass inserts a row of its own.
        const QChar letter = store::letterChar(cls);
        SCOPED_TRACE(QString(letter).toStdString());
        database.db().exec(QStringLiteral("insert into s_fenlei (f_id,f_class,f_name) values "
                                          "(0,NULL,:n)"),
                           {{QStringLiteral("n"), QStringLiteral("无类%1").arg(letter)}});
        open(cls);
        EXPECT_EQ(column(topGrid(), TopName), names(TopsOfClass, classParam(cls)));
        // The page keeps the current top id as text, so the id read from the table is compared in
        // its string form.
        const QVariant first = idOf(column(topGrid(), TopName).front());
        EXPECT_EQ(page->currentTopId(), first.toString());
        // The first top category's children, without a blank row.
        EXPECT_EQ(column(childGrid(), ChildName),
                  names(ChildrenOf, {{QStringLiteral("p"), first}}));
        // The top grid hides id and f_class; the child grid also hides f_id, while its quick-code
        // column stays shown.
        for (const char *hidden : {"id", "f_class"})
            EXPECT_TRUE(topGrid()->isColumnHidden(
                topGrid()->query()->fieldIndex(QString::fromLatin1(hidden))));
        for (const char *hidden : {"id", "f_id", "f_class"})
            EXPECT_TRUE(childGrid()->isColumnHidden(
                childGrid()->query()->fieldIndex(QString::fromLatin1(hidden))));
        EXPECT_FALSE(childGrid()->isColumnHidden(childGrid()->query()->fieldIndex(QuickCode)));
        EXPECT_FALSE(page->findChild<QLineEdit *>(QStringLiteral("DBEditEh1"))->isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from s_fenlei where f_class is null")), 0);
        // Opening neither asks nor reports anything, even after removing an unclassified row.
        EXPECT_TRUE(messages.isEmpty());
    }
}

// With every row of the class deleted, the income page still shows one blank top row and the
// expenditure page none; in both cases no top is current.
TEST_P(CategoryPageTest, OpeningWithoutTopCategories)
{
    struct Case
    {
        EntryClass cls;
        int topRows; // the income page offers a blank row to type into
    };
    for (const Case c : {Case {EntryClass::Income, 1}, Case {EntryClass::Expenditure, 0}}) {
        SCOPED_TRACE(store::letter(c.cls).toStdString());
        database.db().exec(QStringLiteral("delete from s_fenlei where f_class=:c"),
                           classParam(c.cls));
        open(c.cls);
        EXPECT_EQ(topGrid()->query()->recordCount(), c.topRows);
        EXPECT_TRUE(page->currentTopId().isEmpty());
        // The child grid mirrors the top grid's count: one blank row on the income page, none on
        // the expenditure page.
        EXPECT_EQ(childGrid()->query()->recordCount(), c.topRows);
    }
}

// An expenditure top category with no children is added first, so the second click below has an
// empty category to pick.
TEST_P(CategoryPageTest, PickingATopCategoryShowsItsChildren)
{
    database.db().exec(QStringLiteral("insert into s_fenlei (f_id,f_class,f_name) values "
                                      "(0,'Z','空大类')"));
    open(EntryClass::Expenditure);
    const int row = rowOf(topGrid(), TopName, QStringLiteral("医疗保健"));
    // clickCell goes through a mouse press, so the row change travels the grid's own selection
    // path, as a user's pick would.
    clickCell(topGrid(), row, TopName);
    EXPECT_EQ(page->currentTopId(), idOf(QStringLiteral("医疗保健")).toString());
    EXPECT_EQ(
        column(childGrid(), ChildName),
        QStringList({QStringLiteral("药品"), QStringLiteral("门诊住院"), QStringLiteral("保健")}));

    // A top category without children offers one blank row for the first one.
    clickCell(topGrid(), rowOf(topGrid(), TopName, QStringLiteral("空大类")), TopName);
    // One row whose name is a null QString: the blank row offered for the first child.
    EXPECT_EQ(column(childGrid(), ChildName), QStringList {QString()});
    EXPECT_TRUE(messages.isEmpty());
}

// Add a top category, a child under it, rename a child and save each list.
TEST_P(CategoryPageTest, AddAndRenameAtBothLevels)
{
    for (EntryClass cls : {EntryClass::Income, EntryClass::Expenditure}) {
        const QChar letter = store::letterChar(cls);
        SCOPED_TRACE(QString(letter).toStdString());
        open(cls);
        const QString top = QStringLiteral("新大类") + letter;
        const QString child = QStringLiteral("新小类") + letter;

        // Button29 adds a top row; the test takes it as the last record of the top grid.
        click("Button29");
        const int topRow = topGrid()->query()->recordCount() - 1;
        clickCell(topGrid(), topRow, TopName);
        typeIntoCurrentCell(topGrid(), top);
        // Button31 saves the top list; clickAnswering also checks that the one queued answer was
        // taken.
        clickAnswering("Button31", true);
        const QVariant topId = idOf(top);
        ASSERT_TRUE(topId.isValid());
        // The new top is saved with the page's class letter and with f_id 0, which marks it as a
        // top category.
        EXPECT_EQ(scalar(QStringLiteral("select f_class from s_fenlei where id=:i"),
                         {{QStringLiteral("i"), topId}}),
                  QVariant(QString(letter)));
        EXPECT_EQ(scalar(QStringLiteral("select f_id from s_fenlei where id=:i"),
                         {{QStringLiteral("i"), topId}})
                      .toInt(),
                  0);

        // The new top row is current; its blank child row takes the first child.
        clickCell(childGrid(), 0, ChildName);
        typeIntoCurrentCell(childGrid(), child);
        clickAnswering("Button34", true);
        // Exactly one child, so the blank row was filled rather than a second row added beside it.
        EXPECT_EQ(names(ChildrenOf, {{QStringLiteral("p"), topId}}), QStringList {child});

        // Rename an existing child of the first top category.
        clickCell(topGrid(), 0, TopName);
        // The old name is read before the rename, so 315 can show the row was renamed rather than
        // a new one added.
        const QString old = column(childGrid(), ChildName).front();
        clickCell(childGrid(), 0, ChildName);
        typeIntoCurrentCell(childGrid(), QStringLiteral("改名") + letter);
        // The grid shows the new name before anything is saved.
        EXPECT_EQ(childGrid()->cellText(0, ChildName), QStringLiteral("改名") + letter);
        clickAnswering("Button34", true);
        EXPECT_FALSE(idOf(old).isValid());
        EXPECT_TRUE(idOf(QStringLiteral("改名") + letter).isValid());
        EXPECT_FALSE(childGrid()->query()->hasPendingChanges());
        // Three saves (291, 305, 314), each asking the same question once; clearing lets the next
        // class pass count from zero.
        EXPECT_EQ(messages.texts(), QStringList(3, CategoryPage::saveQuestion()));
        messages.clear();
    }
}

// Ctrl+S in a grid saves that grid as its own "保存" does (one question, not two),
// the cell being typed in included.
TEST_F(CategoryPageTest, CtrlSSavesTheGridWithTheFocus)
{
    // Runs on the file engine only.
    struct Case
    {
        const char *name;
        bool top;
    };
    for (const Case &c : {Case {"top categories", true}, Case {"second level", false}}) {
        SCOPED_TRACE(c.name);
        open(EntryClass::Expenditure);
        widgets::DataGrid *grid = c.top ? topGrid() : childGrid();
        const QString field = c.top ? TopName : ChildName;
        // The first letter of the case name keeps the two names apart: the top case types 快捷保存t,
        // the second-level case 快捷保存s.
        const QString renamed = QStringLiteral("快捷保存") + QString::fromLatin1(c.name).left(1);
        // Row 0 is renamed on the second level; on the top level a new row is added and taken as
        // the last one.
        int row = 0; // a new top category, a renamed second-level one
        if (c.top) {
            click("Button29");
            row = grid->query()->recordCount() - 1;
        }
        clickCell(grid, row, field);
        typeIntoCurrentCell(grid, renamed);
        // The key is sent to QApplication::focusWidget(), so the window has to be active before
        // one can be found.
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // Clearing before queuing one answer means the list checked at 351 holds only what Ctrl+S
        // produced.
        messages.clear();
        messages.answer(true);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(messages.texts(), QStringList {CategoryPage::saveQuestion()});
        // The text still being typed when Ctrl+S came is part of what was saved.
        EXPECT_TRUE(idOf(renamed).isValid());
        EXPECT_FALSE(grid->query()->hasPendingChanges());
    }
}

// Each case adds a bad new child next to a valid rename of row 0; the save must refuse both and
// keep both in the grid.
TEST_P(CategoryPageTest, RefusedSaveKeepsThePendingChanges)
{
    struct Case
    {
        const char *what;
        QString name;
    };
    const Case cases[] = {{"duplicate of another class", QStringLiteral("工资")},
                          {"duplicate in the list", QStringLiteral("买菜")},
                          {"empty", QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(EntryClass::Expenditure);
        // The total row count, to show afterwards that the refused save wrote no row at all.
        const int before = count(QStringLiteral("select count(*) from s_fenlei"));
        click("Button32");
        const int row = childGrid()->query()->recordCount() - 1;
        // In the empty case the added row is left blank.
        if (!c.name.isEmpty())
            typeIntoCell(childGrid(), row, ChildName, c.name);
        typeIntoCell(childGrid(), 0, ChildName, QStringLiteral("早中晚餐"));
        messages.clear();
        clickAnswering("Button34", true);
        EXPECT_EQ(messages.texts(widgets::ScriptedMessageService::Kind::Notice),
                  QStringList {CategoryPage::saveFailedMessage()});
        // Not even the valid rename reached the table: a refused save writes none of the list.
        EXPECT_EQ(count(QStringLiteral("select count(*) from s_fenlei")), before);
        EXPECT_FALSE(idOf(QStringLiteral("早中晚餐")).isValid());
        // Still in the list: correct the row and save again.
        EXPECT_EQ(childGrid()->cellText(0, ChildName), QStringLiteral("早中晚餐"));
        // The refused new row is still there, at the same place, to be corrected.
        ASSERT_EQ(childGrid()->query()->recordCount(), row + 1);
        // A unique name makes the list valid; the second save then writes both the rename and the
        // new row.
        typeIntoCell(childGrid(), row, ChildName, QStringLiteral("夜宵"));
        messages.clear();
        clickAnswering("Button34", true);
        EXPECT_EQ(messages.texts(), QStringList {CategoryPage::saveQuestion()});
        EXPECT_TRUE(idOf(QStringLiteral("早中晚餐")).isValid());
        EXPECT_TRUE(idOf(QStringLiteral("夜宵")).isValid());
        // Restores the starter names, so the next case renames and counts from the same data.
        database.db().exec(QStringLiteral("update s_fenlei set f_name='早午晚餐' where "
                                          "f_name='早中晚餐'"));
        database.db().exec(QStringLiteral("delete from s_fenlei where f_name='夜宵'"));
    }
}

// 取消 of the save question goes back to editing: nothing is written, nothing is lost.
TEST_P(CategoryPageTest, CancelKeepsEveryPendingChange)
{
    open(EntryClass::Income);
    // The top names as stored, to show at 421 that cancelling a top save writes nothing.
    const QStringList tops = column(topGrid(), TopName);
    typeIntoCell(childGrid(), 1, ChildName, QStringLiteral("年终奖"));
    // typeIntoCurrentCell relies on the row added by Button32 being current.
    click("Button32");
    typeIntoCurrentCell(childGrid(), QStringLiteral("稿费"));
    // Answering no to the save question writes nothing and leaves both edits pending in the grid.
    clickAnswering("Button34", false);
    EXPECT_TRUE(column(childGrid(), ChildName).contains(QStringLiteral("年终奖")));
    EXPECT_TRUE(column(childGrid(), ChildName).contains(QStringLiteral("稿费")));
    EXPECT_TRUE(childGrid()->query()->hasPendingChanges());

    // Saving again with yes writes both edits, so the cancel lost nothing.
    clickAnswering("Button34", true);
    EXPECT_TRUE(idOf(QStringLiteral("年终奖")).isValid());
    EXPECT_TRUE(idOf(QStringLiteral("稿费")).isValid());

    typeIntoCell(topGrid(), 0, TopName, QStringLiteral("工作收入"));
    click("Button29");
    typeIntoCurrentCell(topGrid(), QStringLiteral("额外收入"));
    clickAnswering("Button31", false);
    EXPECT_TRUE(column(topGrid(), TopName).contains(QStringLiteral("工作收入")));
    EXPECT_TRUE(column(topGrid(), TopName).contains(QStringLiteral("额外收入")));
    EXPECT_TRUE(topGrid()->query()->hasPendingChanges());
    EXPECT_EQ(names(TopsOfClass, classParam(EntryClass::Income)), tops);
    // Three questions: two cancelled (405, 417) and one answered yes (410).
    EXPECT_EQ(messages.texts(), QStringList(3, CategoryPage::saveQuestion()));
}

// Saving either class's top list fills in a budget row for every expenditure top category that
// lacks one.
TEST_P(CategoryPageTest, SavingATopListAddsMissingExpenditureBudgetRows)
{
    // Counts expenditure tops that have no s_yushuan row with their id in f_id.
    const QString missing
        = QStringLiteral("select count(*) from s_fenlei where f_id=0 and f_class='Z' and id not in "
                         "(select f_id from s_yushuan)");
    for (EntryClass cls : {EntryClass::Income, EntryClass::Expenditure}) {
        const QChar letter = store::letterChar(cls);
        SCOPED_TRACE(QString(letter).toStdString());
        // Deleting the three lowest-id budget rows leaves three tops without one; the ASSERT
        // checks that each had one before.
        database.db().exec(QStringLiteral("delete from s_yushuan where id in (select id from "
                                          "s_yushuan order by id limit 3)"));
        ASSERT_EQ(count(missing), 3);
        open(cls);
        // On the income pass only an income top is renamed, yet the expenditure rows are filled in
        // too.
        typeIntoCell(topGrid(), 0, TopName, QStringLiteral("改了") + letter);
        clickAnswering("Button31", true);
        EXPECT_EQ(count(missing), 0);
        // After the save there is exactly one budget row per expenditure top.
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from s_yushuan")),
            count(QStringLiteral("select count(*) from s_fenlei where f_id=0 and f_class='Z'")));
    }
    // Income top categories never get one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_yushuan y inner join s_fenlei f on "
                                   "y.f_id=f.id where f.f_class='S'")),
              0);
}

// The budget rows are added after the list is committed: their failure does not make
// a saved list look unsaved.
TEST_P(CategoryPageTest, AFailedBudgetRowChoreIsNoFailedSave)
{
    // Sets up the database to refuse writes to s_yushuan with the given message.
    testsupport::RefusedWrites refused(database.db(),
                                       {.name = QStringLiteral("refuse_budget"),
                                        .table = QStringLiteral("s_yushuan"),
                                        .message = QStringLiteral("budget rows refused")});
    open(EntryClass::Expenditure);
    click("Button29");
    typeIntoCurrentCell(topGrid(), QStringLiteral("宠物"));
    clickAnswering("Button31", true);

    using Kind = widgets::ScriptedMessageService::Kind;
    // No save-failed notice is shown; the refusal comes as a single general error carrying the
    // database's message.
    EXPECT_TRUE(messages.texts(Kind::Notice).isEmpty())
        << messages.texts().join(u'|').toStdString();
    ASSERT_EQ(messages.texts(Kind::GeneralError).size(), 1);
    EXPECT_TRUE(
        messages.texts(Kind::GeneralError).front().contains(QStringLiteral("budget rows refused")));
    const QVariant saved = idOf(QStringLiteral("宠物"));
    ASSERT_TRUE(saved.isValid());
    // The list counts as saved, the new row is current with its id, and only its budget row is
    // missing.
    EXPECT_FALSE(topGrid()->query()->hasPendingChanges());
    EXPECT_EQ(page->currentTopId(), saved.toString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_yushuan where f_id=:i"),
                    {{QStringLiteral("i"), saved}}),
              0);
}

// Rows typed with the keyboard alone, never clicked, are saved where the lists show them.
// 增加 hands the keyboard to the new row: its name can be typed at once.
TEST_F(CategoryPageTest, AddingGivesTheNewRowTheKeyboard)
{
    for (const char *button : {"Button29", "Button32"}) {
        SCOPED_TRACE(button);
        open(EntryClass::Expenditure);
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // Button29 feeds the top grid and Button32 the child grid.
        const bool top = QByteArray(button) == "Button29";
        widgets::DataGrid *grid = top ? topGrid() : childGrid();
        click(button);
        // The keys go to whatever has focus after the click; the test never picks a widget itself.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Each key goes where the keyboard is: the grid, then the editor it opens.
        for (const QChar key : QStringLiteral("kafei"))
            sendKey(QApplication::focusWidget(), key);
        // Return commits the editor the first key opened.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits through a queued call
        // Plain ASCII letters, so sendKey can give each press a key code as well as its text.
        EXPECT_TRUE(column(grid, top ? TopName : ChildName).contains(QStringLiteral("kafei")));
    }
}

TEST_F(CategoryPageTest, KeyboardOnlyNewRowsStayVisible)
{
    for (EntryClass cls : {EntryClass::Income, EntryClass::Expenditure}) {
        const QChar letter = store::letterChar(cls);
        SCOPED_TRACE(QString(letter).toStdString());
        open(cls);
        const QString top = QStringLiteral("键盘大类") + letter;
        const QString child = QStringLiteral("键盘小类") + letter;
        click("Button29");
        typeIntoCurrentCell(topGrid(), top);
        clickAnswering("Button31", true);

        // setCurrentIndex moves without a mouse press, so the child added next belongs to the
        // first top.
        topGrid()->setCurrentIndex(cell(topGrid(), 0, TopName));
        // Recorded to check the saved child's parent through v_fenlei's ff_name.
        const QString firstTop = column(topGrid(), TopName).front();
        click("Button32");
        typeIntoCurrentCell(childGrid(), child);
        clickAnswering("Button34", true);

        // Reopening repeats the removal of unclassified tops, which the new rows must survive.
        open(cls); // the clean-up runs again
        EXPECT_TRUE(column(topGrid(), TopName).contains(top));
        EXPECT_TRUE(column(childGrid(), ChildName).contains(child));
        EXPECT_EQ(scalar(QStringLiteral("select ff_name from v_fenlei where f_name=:n"),
                         {{QStringLiteral("n"), child}}),
                  QVariant(firstTop));
        EXPECT_EQ(scalar(QStringLiteral("select f_class from s_fenlei where f_name=:n"),
                         {{QStringLiteral("n"), child}}),
                  QVariant(QString(letter)));
    }
}

// Second-level rows typed under a top category that is not saved yet wait for it.
TEST_P(CategoryPageTest, ChildrenOfANewTopCategorySaveOnceItIsSaved)
{
    open(EntryClass::Expenditure);
    click("Button29");
    typeIntoCurrentCell(topGrid(), QStringLiteral("宠物"));
    // The new top has no id yet, so the page has no current top id.
    ASSERT_TRUE(page->currentTopId().isEmpty());
    typeIntoCell(childGrid(), 0, ChildName, QStringLiteral("猫粮"));
    // Saving the children first is refused with the parent-not-saved notice; the child stays
    // pending and unwritten.
    clickAnswering("Button34", true);
    EXPECT_EQ(messages.texts(widgets::ScriptedMessageService::Kind::Notice),
              QStringList {CategoryPage::parentNotSavedMessage()});
    EXPECT_FALSE(idOf(QStringLiteral("猫粮")).isValid());
    EXPECT_TRUE(childGrid()->query()->hasPendingChanges());

    // Saving the top gives it an id and makes it current, after which the same child save goes
    // through.
    clickAnswering("Button31", true);
    EXPECT_EQ(page->currentTopId(), idOf(QStringLiteral("宠物")).toString());
    clickAnswering("Button34", true);
    EXPECT_EQ(scalar(QStringLiteral("select ff_name from v_fenlei where f_name='猫粮'")),
              QVariant(QStringLiteral("宠物")));
    // As a new expenditure top it also got exactly one budget row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from s_yushuan where f_id=:i"),
                    {{QStringLiteral("i"), idOf(QStringLiteral("宠物"))}}),
              1);
}

// Retyping row 0's name recomputes its quick code: 餐饮 gives cy; in 3G上网 only 上网 yields letters,
// giving sw; Coffee 2 yields none, and the previous sw is kept.
TEST_P(CategoryPageTest, QuickCodesFollowTheNames)
{
    open(EntryClass::Expenditure);
    struct Case
    {
        const char16_t *name;
        const char *code;
    };
    // 早午晚餐 is the first row; its code before the test is zwwc.
    const Case cases[] = {{u"餐饮", "cy"}, {u"3G上网", "sw"}, {u"Coffee 2", "sw"}};
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        clickCell(childGrid(), 0, ChildName);
        typeIntoCurrentCell(childGrid(), name);
        EXPECT_EQ(childGrid()->cellText(0, ChildName), name);
        EXPECT_EQ(childGrid()->cellText(0, QuickCode).toStdString(), c.code);
    }
    // A new row gets its code too, and it is saved with the row.
    click("Button32");
    // The added row is taken as the last record.
    const int row = childGrid()->query()->recordCount() - 1;
    typeIntoCurrentCell(childGrid(), QStringLiteral("交通费"));
    EXPECT_EQ(childGrid()->cellText(row, QuickCode), QStringLiteral("jtf"));
    clickAnswering("Button34", true);
    EXPECT_EQ(scalar(QStringLiteral("select f_pinyin from s_fenlei where f_name='交通费'")),
              QVariant(QStringLiteral("jtf")));
    // The code kept for a name without letters is what gets saved.
    EXPECT_EQ(scalar(QStringLiteral("select f_pinyin from s_fenlei where f_name='Coffee 2'")),
              QVariant(QStringLiteral("sw")));
}

// A quick code typed by hand stays while the cursor leaves the row, and is recomputed from the
// name when the row becomes current again.
TEST_F(CategoryPageTest, AHandTypedCodeHoldsUntilTheRowIsVisitedAgain)
{
    open(EntryClass::Expenditure);
    typeIntoCell(childGrid(), 1, QuickCode, QStringLiteral("yan"));
    EXPECT_EQ(childGrid()->cellText(1, QuickCode), QStringLiteral("yan"));
    childGrid()->setCurrentIndex(cell(childGrid(), 0, ChildName));
    EXPECT_EQ(childGrid()->cellText(1, QuickCode), QStringLiteral("yan"));
    childGrid()->setCurrentIndex(cell(childGrid(), 1, ChildName));
    EXPECT_EQ(childGrid()->cellText(1, QuickCode), QStringLiteral("yjc")); // 烟酒茶
}

// The current row's background is checked with the grid unfocused, so it shows without focus too.
TEST_F(CategoryPageTest, TheCurrentRowIsSkyBlue)
{
    open(EntryClass::Expenditure);
    widgets::DataGrid *grid = childGrid();
    clickCell(grid, 1, ChildName);
    grid->clearFocus();
    const QImage image = grid->viewport()->grab().toImage();
    // Samples three pixels inside the top-right corner of the quick-code cell, away from the text.
    const auto colourAt = [&](int row) {
        const QRect r = grid->visualRect(cell(grid, row, QuickCode));
        return QColor(image.pixel(r.right() - 3, r.top() + 3));
    };
    EXPECT_EQ(colourAt(1), QColor(166, 202, 240));
    EXPECT_NE(colourAt(0), QColor(166, 202, 240));
    EXPECT_NE(colourAt(2), QColor(166, 202, 240));
}

// The page tests of this suite and of the delete tests.
INSTANTIATE_TEST_SUITE_P(Engines, CategoryPageTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
