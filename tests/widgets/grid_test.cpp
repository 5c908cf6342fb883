/*
 * Exercises DataGrid over a store::Query on the z_zhanghu table. The tests cover footer sums kept
 * as exact fixed-point units through edits, batches, reloads and windowed reads, and display
 * formats and row numbers. They also cover column settings that survive reloads, two-way
 * current-row sync, painting of the current row, and fit-to-width. Other tests check handing the
 * grid another query and what happens when a query is destroyed under it. The rest cover mouse
 * signals, batch and immediate writes, and refused input reported through the scripted message
 * service. Most tests begin with showAccounts, which sets known balances before the query opens.
 */
#include "grid_fixture.h"

#include "widgets/grid_footer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

using widgets::DisplayFormat;
using Kind = widgets::ScriptedMessageService::Kind;

namespace {

// The grid and footer address columns by these aliases, so every field name in the tests below
// refers to them.
const QString AccountSql = QStringLiteral(
    "select id as 编号,z_name as 账户名称,z_qcje as 起始金额,z_other as 备注 from z_zhanghu");

class GridTest : public GridFixture
{
protected:
    // Three accounts with opening balances 100.10, 200.25 and none.
    void showAccounts()
    {
        // Balances are written before show opens the query, so the loaded rows already hold them.
        database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=100.1 where id=1"));
        database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=200.25 where id=2"));
        database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=null where id=3"));
        show(AccountSql);
        grid->setFooterVisible(true);
        grid->setFooterText(QStringLiteral("账户名称"), QStringLiteral("合计:"));
        // The footer holds a label in 账户名称 and a running sum in 起始金额.
        grid->setFooterSum(QStringLiteral("起始金额"));
    }

    QString sum() const { return grid->footerText(QStringLiteral("起始金额")); }

    bool edit(int row, const QString &field, const QString &text)
    {
        // Returns false when the model refuses the text, which the refused-input test relies on.
        return grid->queryModel()->setData(cell(row, field), text);
    }
};

TEST_F(GridTest, FooterSumsFollowLoadEditAppendAndDelete)
{
    showAccounts();
    EXPECT_EQ(grid->footerText(QStringLiteral("账户名称")), QStringLiteral("合计:"));
    // 100.10 + 200.25 = 300.35.
    EXPECT_EQ(sum(), QStringLiteral("￥300.35")); // the empty third cell is left out

    ASSERT_TRUE(edit(2, QStringLiteral("起始金额"), QStringLiteral("0.05")));
    EXPECT_EQ(sum(), QStringLiteral("￥300.40"));

    ASSERT_TRUE(grid->appendRow());
    // The appended row has no amount yet, so the sum is unchanged.
    EXPECT_EQ(sum(), QStringLiteral("￥300.40"));
    ASSERT_TRUE(edit(3, QStringLiteral("起始金额"), QStringLiteral("-0.40")));
    EXPECT_EQ(sum(), QStringLiteral("￥300.00"));

    query->setCurrentRow(1);
    ASSERT_TRUE(grid->deleteCurrentRow());
    // Deleting row 1 removes 200.25: 300.00 - 200.25 = 99.75.
    EXPECT_EQ(sum(), QStringLiteral("￥99.75"));

    ASSERT_TRUE(edit(0, QStringLiteral("起始金额"), QString())); // emptied: no longer counted
    // Removing 100.10 leaves 0.05 - 0.40 = -0.35, shown in Money format with no zero before the
    // point.
    EXPECT_EQ(sum(), QStringLiteral("-￥.35"));

    query->cancelBatch();
    // cancelBatch restores every loaded row, and the footer sum goes back to the loaded values.
    EXPECT_EQ(sum(), QStringLiteral("￥300.35"));
    database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=0.5 where id=2"));
    query->open();
    // Reopening reads the new value: 100.10 + 0.50 = 100.60.
    EXPECT_EQ(sum(), QStringLiteral("￥100.60"));
    database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=null"));
    query->open();
    // With every cell null the sum is zero, shown as ￥.00 rather than empty.
    EXPECT_EQ(sum(), QStringLiteral("￥.00"));
}

TEST_F(GridTest, FooterSumIsExact)
{
    database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=0.1"));
    show(AccountSql);
    grid->setFooterSum(QStringLiteral("起始金额"), DisplayFormat::General);
    // Three rows of 0.1 sum to exactly 0.3. A double sum would give 0.30000000000000004, and the
    // General format shows it with no currency sign or padded decimals.
    EXPECT_EQ(grid->footerText(QStringLiteral("起始金额")), QStringLiteral("0.3"));
    // units() counts ten-thousandths, so 0.3 is 3000.
    EXPECT_EQ(grid->queryModel()->footerSum(query->fieldIndex(QStringLiteral("起始金额")))->units(),
              3000);
}

// A query read in windows: the grid shows the rows read so far, the footer the
// whole list's sum given by the caller until every row is in, then its own sum.
TEST_F(GridTest, WindowedQueryFillsInAndKeepsTheFooterExact)
{
    // 300 rows, amounts i + 0.25: a sum of 45225.
    database.db().execNative(QStringLiteral(
        "CREATE TABLE w (id INTEGER PRIMARY KEY, v MONEY); INSERT INTO w (v) WITH RECURSIVE "
        "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) SELECT i + 0.25 FROM n"));
    // Set before show, so the model sees a query that is read ten rows at a time.
    query->setReadWindow(10);
    show(QStringLiteral("select id, v from w order by id"));
    grid->setFooterSum(QStringLiteral("v"), DisplayFormat::General);
    ASSERT_TRUE(grid->queryModel()->canFetchMore({}));
    EXPECT_LT(grid->model()->rowCount(), 300); // the model tester asks for more
    // 452250000 units is 45225.0000: the sum of i + 0.25 for i from 1 to 300 is 45150 + 75.
    grid->setFooterTotal(QStringLiteral("v"), store::Money::fromUnits(452250000));
    // While rows are still unread, the footer shows the caller's total rather than the partial
    // sum.
    EXPECT_EQ(grid->footerText(QStringLiteral("v")), QStringLiteral("45225"));
    // Stops as soon as nothing is left to fetch. The cap of 100 passes makes a stalled fetch fail
    // the row count check instead of hanging.
    for (int i = 0; i < 100 && grid->queryModel()->canFetchMore({}); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 300);
    // Once every row is in, the footer's own sum equals the given total.
    EXPECT_EQ(grid->footerText(QStringLiteral("v")), QStringLiteral("45225"));
}

// An amount typed into a cell stays what was typed, to the last of its four decimals,
// even where a double could not hold it.
TEST_F(GridTest, TypedAmountIsKeptExact)
{
    database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=null"));
    show(AccountSql);
    grid->setFooterSum(QStringLiteral("起始金额"), DisplayFormat::General);
    ASSERT_TRUE(edit(0, QStringLiteral("起始金额"), QStringLiteral("999999999999.9999")));
    // 999999999999.9999 is 9999999999999999 units. That is above 2^53, so a double could not hold
    // it exactly.
    EXPECT_EQ(grid->queryModel()->footerSum(query->fieldIndex(QStringLiteral("起始金额")))->units(),
              Q_INT64_C(9999999999999999));
    EXPECT_EQ(grid->footerText(QStringLiteral("起始金额")), QStringLiteral("999999999999.9999"));
}

TEST_F(GridTest, CalculatedColumnSumFollowsItsSources)
{
    // Each balance is 10 - 4 = 6, except row 3, whose null z_yue makes its 余额 null, so the footer
    // starts at 12.
    database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=10, z_yue=4"));
    database.db().exec(QStringLiteral("update z_zhanghu set z_yue=null where id=3"));
    query->addCalculatedField(QStringLiteral("余额"), [](const store::Query &q, int row) {
        const QVariant a = q.value(row, q.fieldIndex(QStringLiteral("z_qcje")));
        const QVariant b = q.value(row, q.fieldIndex(QStringLiteral("z_yue")));
        if (a.isNull() || b.isNull())
            return QVariant(); // either sum missing: no difference either
        return QVariant(a.toDouble() - b.toDouble());
    });
    show(QStringLiteral("select id,z_qcje,z_yue from z_zhanghu"));
    grid->setFooterSum(QStringLiteral("余额"));
    // The calculated values are doubles, but the footer sums and formats them as money.
    EXPECT_EQ(grid->footerText(QStringLiteral("余额")), QStringLiteral("￥12.00"));
    ASSERT_TRUE(edit(0, QStringLiteral("z_qcje"), QStringLiteral("4.5")));
    // Row 0 becomes 4.5 - 4 = 0.5, so the sum is 0.5 + 6 = 6.50.
    EXPECT_EQ(grid->footerText(QStringLiteral("余额")), QStringLiteral("￥6.50"));
    ASSERT_TRUE(edit(2, QStringLiteral("z_yue"), QStringLiteral("1")));
    // Row 2 becomes 10 - 1 = 9, so the sum is 0.5 + 6 + 9 = 15.50.
    EXPECT_EQ(grid->footerText(QStringLiteral("余额")), QStringLiteral("￥15.50"));
}

TEST_F(GridTest, CellsShowDisplayFormatsAndRowNumbers)
{
    showAccounts();
    grid->setDisplayFormat(QStringLiteral("起始金额"), DisplayFormat::Money);
    // 编号 now shows the row's position instead of the stored id.
    grid->setRowNumbers(QStringLiteral("编号"));
    database.db().exec(QStringLiteral("delete from z_zhanghu where id=1"));
    query->open(); // settings hold across reloads
    EXPECT_EQ(grid->cellText(0, QStringLiteral("编号")), QStringLiteral("1"));
    EXPECT_EQ(grid->cellText(1, QStringLiteral("编号")), QStringLiteral("2"));
    // ValueRole still gives the stored id, 2, while the display shows position 1.
    EXPECT_EQ(cell(0, QStringLiteral("编号")).data(widgets::QueryModel::ValueRole).toInt(), 2);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("起始金额")), QStringLiteral("￥200.25"));
    // A null amount shows empty rather than ￥.00.
    EXPECT_EQ(grid->cellText(1, QStringLiteral("起始金额")), QString());
    // The row-number column refuses editing.
    EXPECT_FALSE(cell(0, QStringLiteral("编号")).flags() & Qt::ItemIsEditable);
}

TEST_F(GridTest, ColumnSettingsApplyAfterEveryLoad)
{
    showAccounts();
    grid->setColumnHidden(QStringLiteral("编号"));
    grid->setColumnWidth(QStringLiteral("账户名称"), 95);
    grid->setColumnTitle(QStringLiteral("起始金额"), QStringLiteral("期初"));
    grid->setColumnReadOnly(QStringLiteral("备注"));
    // Reopening the query must not reset hiding, width, title or read-only state.
    query->open();
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->columnWidth(1), 95);
    EXPECT_EQ(grid->queryModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("期初"));
    EXPECT_FALSE(cell(0, QStringLiteral("备注")).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(cell(0, QStringLiteral("账户名称")).flags() & Qt::ItemIsEditable);
    // Grid-wide read-only overrides columns that are otherwise editable.
    grid->setReadOnly(true);
    EXPECT_FALSE(cell(0, QStringLiteral("账户名称")).flags() & Qt::ItemIsEditable);
}

TEST_F(GridTest, CurrentRowFollowsTheQueryBothWays)
{
    showAccounts();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    query->setCurrentRow(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(cell(1, QStringLiteral("备注")));
    EXPECT_EQ(query->currentRow(), 1);
    grid->appendRow();
    // appendRow makes the new fourth row current.
    EXPECT_EQ(grid->currentIndex().row(), 3);
    query->close();
    // Closing the query leaves the grid with no current index.
    EXPECT_FALSE(grid->currentIndex().isValid());
}

TEST_F(GridTest, CurrentRowIsSkyBlueExceptTheFocusedCell)
{
    showAccounts();
    grid->show();
    grid->activateWindow();
    // The grid's window must be active and focused for the focused-cell painting path to run.
    QApplication::setActiveWindow(grid.get());
    grid->setFocus();
    QCoreApplication::processEvents();
    const QModelIndex focused = cell(1, QStringLiteral("备注"));
    grid->setCurrentIndex(focused);
    const auto colourAt = [&](const QModelIndex &index) {
        const QImage image = grid->viewport()->grab().toImage();
        const QRect r = grid->visualRect(index);
        // Samples two pixels in from the corner to read the cell background, not the text.
        return image.pixelColor(r.left() + 2, r.top() + 2); // clear of the text
    };
    const QModelIndex sameRow = cell(1, QStringLiteral("账户名称"));
    const QModelIndex otherRow = cell(0, QStringLiteral("账户名称"));
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(colourAt(sameRow), widgets::colors::SkyBlue);
    // The focused cell keeps the normal selection colours, so it differs from the rest of its row.
    EXPECT_NE(colourAt(focused), widgets::colors::SkyBlue); // normal selection colours
    EXPECT_NE(colourAt(otherRow), widgets::colors::SkyBlue);

    grid->clearFocus();
    QCoreApplication::processEvents();
    // Without focus, even the current cell is painted sky blue.
    EXPECT_EQ(colourAt(focused), widgets::colors::SkyBlue); // without focus the whole row
}

TEST_F(GridTest, FitToWidthSharesTheWidthByDeclaredWidths)
{
    showAccounts();
    grid->setColumnHidden(QStringLiteral("编号"));
    grid->setColumnWidth(QStringLiteral("账户名称"), 100);
    grid->setColumnWidth(QStringLiteral("起始金额"), 100);
    grid->setColumnWidth(QStringLiteral("备注"), 200);
    grid->setFitToWidth(true);
    grid->show();
    QCoreApplication::processEvents();
    const int width = grid->viewport()->width();
    // Fit-to-width fills the viewport exactly with the visible columns.
    EXPECT_EQ(grid->columnWidth(1) + grid->columnWidth(2) + grid->columnWidth(3), width);
    // Declared widths 100, 100 and 200 give 备注 half of 400, so half the viewport, within 2 pixels
    // of rounding.
    EXPECT_NEAR(grid->columnWidth(3), width / 2, 2);
}

TEST_F(GridTest, LastRowStaysAboveTheFooter)
{
    // Forty extra rows plus the three accounts are more than a 300-pixel grid shows, so scrolling
    // is needed.
    for (int i = 0; i < 40; ++i)
        database.db().exec(QStringLiteral("insert into z_zhanghu (z_name) values ('a%1')").arg(i));
    showAccounts();
    grid->show();
    QCoreApplication::processEvents();
    grid->scrollToBottom();
    const QRect last = grid->visualRect(cell(query->recordCount() - 1, QStringLiteral("账户名称")));
    EXPECT_LE(last.bottom(), grid->viewport()->height());
    // The footer sits below the viewport, so it never covers the last row.
    EXPECT_GE(grid->footer()->geometry().top(), grid->viewport()->geometry().bottom());
    // The footer is one row tall.
    EXPECT_EQ(grid->footer()->height(), grid->rowHeight());
}

TEST_F(GridTest, SettingsCarryOverToAnotherQueryAndAGoneQueryIsLetGo)
{
    showAccounts();
    grid->setReadOnly(true);
    grid->setDisplayFormat(QStringLiteral("起始金额"), DisplayFormat::Money);
    auto other = std::make_unique<store::Query>(database.db());
    other->setSql(AccountSql);
    other->open();
    // Read-only, the Money format and the footer sum set for the first query apply to the new one
    // without being set again.
    grid->setQuery(other.get());
    EXPECT_EQ(grid->footerText(QStringLiteral("起始金额")), QStringLiteral("￥300.35"));
    EXPECT_FALSE(cell(0, QStringLiteral("账户名称")).flags() & Qt::ItemIsEditable);

    grid->show();
    other.reset();
    // Once the shown query is destroyed, the grid holds no query.
    EXPECT_EQ(grid->query(), nullptr);
    (void)grid->grab(); // paints without the query
    // With no query the footer sum is empty.
    EXPECT_EQ(grid->footerText(QStringLiteral("起始金额")), QString());
}

// Pages switch the query a grid shows: the one shown before neither moves the grid
// nor takes the current model along when it goes.
TEST_F(GridTest, QueryShownBeforeIsLetGoWhenAnotherIsShown)
{
    showAccounts();
    auto other = std::make_unique<store::Query>(database.db());
    other->setSql(AccountSql);
    other->open();
    grid->setQuery(other.get());
    grid->show();

    query->setCurrentRow(2);
    // The query shown before no longer moves the grid's current row.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Destroying the query shown before must leave the current query and its model in place.
    query.reset();
    EXPECT_EQ(grid->query(), other.get());
    ASSERT_NE(grid->queryModel(), nullptr);
    // Three rows from the current query remain after the other one is gone.
    EXPECT_EQ(grid->queryModel()->rowCount(), 3);
    EXPECT_EQ(grid->footerText(QStringLiteral("起始金额")), QStringLiteral("￥300.35"));
}

// The grid is laid out again while the query it shows is being destroyed (a slot
// heard of it before the grid did): the model must not ask that query anything.
TEST_F(GridTest, GridLaidOutWhileItsQueryGoesAsksItNothing)
{
    int rowsSeen = -1, columnsSeen = -1;
    // Connected before showAccounts hands the query to the grid, so, since Qt calls slots in
    // connection order, this runs ahead of any connection the grid makes in setQuery.
    QObject::connect(query.get(), &QObject::destroyed, grid.get(), [&] {
        // Resizing with fit-to-width makes the grid lay out its columns again, which reads the
        // model's counts.
        grid->resize(grid->width() + 40, grid->height());
        if (const widgets::QueryModel *model = grid->queryModel()) {
            rowsSeen = model->rowCount();
            columnsSeen = model->columnCount();
        }
    });
    showAccounts();
    grid->setFitToWidth(true);
    grid->show();
    // The model tester is dropped before the query, so only the lambda reads the model while the
    // query is destroyed.
    tester.reset();
    query.reset();
    // During the query's destruction the model reports zero rows and columns instead of asking the
    // query.
    EXPECT_EQ(rowsSeen, 0);
    EXPECT_EQ(columnsSeen, 0);
    EXPECT_EQ(grid->query(), nullptr);
}

TEST_F(GridTest, MousePressMovesTheRowThenNotifies)
{
    showAccounts();
    grid->show();
    int pressedRow = -1, queryRowAtPress = -1;
    QObject::connect(grid.get(), &widgets::DataGrid::mousePressed, grid.get(),
                     [&](const QModelIndex &index, Qt::MouseButton) {
                         pressedRow = index.row();
                         // Records the query's row at the moment mousePressed fires, so equality
                         // with the pressed row proves the row moved before the signal.
                         queryRowAtPress = query->currentRow();
                     });
    const QRect r = grid->visualRect(cell(2, QStringLiteral("账户名称")));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(pressedRow, 2);
    EXPECT_EQ(queryRowAtPress, 2);

    int clickedRow = -1;
    QObject::connect(grid.get(), &widgets::DataGrid::cellClicked, grid.get(),
                     [&](const QModelIndex &index) { clickedRow = index.row(); });
    const QRect other = grid->visualRect(cell(1, QStringLiteral("备注")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
    EXPECT_EQ(clickedRow, 1);
    // A click also moves the query to the clicked row.
    EXPECT_EQ(query->currentRow(), 1);
}

TEST_F(GridTest, BatchEditThroughTheGridThenUpdateOrCancel)
{
    showAccounts();
    grid->show();
    grid->activateWindow();
    grid->setFocus();
    const QModelIndex name = cell(0, QStringLiteral("账户名称"));
    grid->setCurrentIndex(name);
    grid->edit(name);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Wallet"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits through a queued call
    // The typed text shows at once in the grid, although it is only held in the batch.
    EXPECT_EQ(grid->cellText(0, QStringLiteral("账户名称")), QStringLiteral("Wallet"));
    // The model accepts the currency sign in typed input; the table later holds 12.5.
    ASSERT_TRUE(edit(1, QStringLiteral("起始金额"), QStringLiteral("￥12.5")));
    grid->appendRow();
    // Row 3 is the appended row.
    ASSERT_TRUE(edit(3, QStringLiteral("账户名称"), QStringLiteral("新账户")));

    // Nothing reaches the table before the batch is sent.
    EXPECT_NE(scalar(QStringLiteral("select z_name from z_zhanghu where id=1")).toString(),
              QStringLiteral("Wallet"));
    // Sends the batch: the rename, the new amount and the inserted row reach the table together.
    query->updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("select z_name from z_zhanghu where id=1")).toString(),
              QStringLiteral("Wallet"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select z_qcje from z_zhanghu where id=2")).toDouble(),
                     12.5);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from z_zhanghu where z_name='新账户'")).toInt(), 1);
    // After the batch is sent, the new row shows the id the table gave it.
    EXPECT_FALSE(grid->cellText(3, QStringLiteral("编号")).isEmpty()); // the new id is shown

    ASSERT_TRUE(edit(0, QStringLiteral("账户名称"), QStringLiteral("Purse")));
    query->setCurrentRow(2);
    // Held in a new batch, the delete hides the row at once.
    grid->deleteCurrentRow();
    EXPECT_EQ(grid->queryModel()->rowCount(), 3);
    query->cancelBatch();
    // Cancelling restores the deleted row and the rename to Purse. Wallet stays because it was
    // already sent.
    EXPECT_EQ(grid->queryModel()->rowCount(), 4);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("账户名称")), QStringLiteral("Wallet"));
    // Nothing from the cancelled batch reached the table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from z_zhanghu")).toInt(), 4);
    // No step here sent any message to the service.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(GridTest, ImmediateModeWritesEachEdit)
{
    showAccounts();
    // In immediate mode each accepted edit is written to the table at once.
    query->setUpdateMode(store::Query::UpdateMode::Immediate);
    ASSERT_TRUE(edit(2, QStringLiteral("备注"), QStringLiteral("随手记")));
    EXPECT_EQ(scalar(QStringLiteral("select z_other from z_zhanghu where id=3")).toString(),
              QStringLiteral("随手记"));
}

TEST_F(GridTest, RefusedInputReachesTheGeneralErrorDisplay)
{
    showAccounts();
    // Text that is not an amount is refused, and the cell keeps its previous value, shown as
    // ￥100.10.
    EXPECT_FALSE(edit(0, QStringLiteral("起始金额"), QStringLiteral("12元")));
    EXPECT_EQ(grid->cellText(0, QStringLiteral("起始金额")), QStringLiteral("￥100.10"));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().front().kind, Kind::GeneralError);
    // The error message quotes the refused text.
    EXPECT_TRUE(messages.messages().front().text.contains(QStringLiteral("12元")));

    // A store refusal in immediate mode is shown too, and the grid goes on.
    query->setUpdateMode(store::Query::UpdateMode::Immediate);
    // The table refuses this 60-character name when immediate mode writes it, giving a second
    // general error.
    EXPECT_FALSE(edit(0, QStringLiteral("账户名称"), QString(60, u'长')));
    EXPECT_EQ(messages.messages().size(), 2);
    // After the refusal, a valid edit on the same cell still succeeds.
    EXPECT_TRUE(edit(0, QStringLiteral("账户名称"), QStringLiteral("现金")));
}

} // namespace
