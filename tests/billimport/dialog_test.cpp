/*
 * Tests of the bill import dialog: opening a bill fills an ImportModel of preview rows, every
 * ticked row needs a category before btnImport books it into s_shouru, and the model keeps each
 * choice within the row's class and spreads it to like rows. A bill is opened either through
 * chooseFile and a click on btnOpenBill or by calling openBill directly, after which the model is
 * driven with setData and read back through rows(). The scripted messages record each dialog
 * message, so tests clear them between steps to read only the latest outcome.
 */
#include "dialog_fixture.h"

#include "billimport/import_dialog.h"
#include "billimport/import_model.h"
#include "store/clock.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/message_service.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace billimport;
using namespace Qt::StringLiterals;

namespace {

// Tests compare this count before and after an import rather than assume a starting number of
// entries in the book.
qint64 entries(store::Connection &db)
{
    store::Query query(db);
    query.open(store::Statement {u"select count(*) from s_shouru"_s, {}});
    return query.field(0).asInteger();
}

// The inherited constructor takes the engine, so OnBothEngines can build the fixture over the file
// or a server book.
class DialogOnABook : public DialogFixture
{
protected:
    using DialogFixture::DialogFixture;

    // Picks the first category of its class for every ticked row that has none.
    void chooseMissingCategories()
    {
        ImportModel *model = dialog.model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, ImportModel::Category);
            // Unticked rows and rows that already have a category are passed over, so choices made
            // earlier survive this helper.
            if (!model->rows()[row].ticked || model->rows()[row].categoryId)
                continue;
            const auto choices = model->choices(row, ImportModel::Category);
            // A fatal assertion here returns only from this helper, not from the calling test.
            ASSERT_FALSE(choices.isEmpty());
            ASSERT_TRUE(model->setData(cell, choices.first().id, ImportModel::IdRole));
        }
    }
};

// Every case reads or writes the book: each runs on the file and on a server book.
using Dialog = testsupport::OnBothEngines<DialogOnABook>;

} // namespace

TEST_P(Dialog, NeedsACategoryBeforeBookingThenBooksTheTickedRows)
{
    dialog.chooseFile = [] { return dataFile(u"wechat.xlsx"_s); };
    QTest::mouseClick(button("btnOpenBill"), Qt::LeftButton);
    // Of the 60 rows, 50 are ticked and still lack a category, which the lblMissing label reports.
    ASSERT_EQ(dialog.model()->rowCount(), 60);
    const auto *missing = dialog.findChild<QLabel *>(u"lblMissing"_s);
    EXPECT_TRUE(missing->text().contains(u"50"_s)) << missing->text().toStdString();
    const qint64 before = entries(temp.db());

    // With categories missing, the import is refused with one error and the entry count stays the
    // same.
    QTest::mouseClick(button("btnImport"), Qt::LeftButton);
    ASSERT_EQ(messages.texts(widgets::ScriptedMessageService::Kind::Error).size(), 1);
    EXPECT_EQ(entries(temp.db()), before);

    messages.clear();
    chooseMissingCategories();
    EXPECT_TRUE(missing->text().isEmpty());
    QTest::mouseClick(button("btnImport"), Qt::LeftButton);
    // The summary adds up: 7 income plus 43 spending is 50 booked, and 10 skipped makes the 60
    // rows.
    EXPECT_EQ(
        messages.texts(),
        QStringList {u"导入 50 笔：收入 7 笔 ￥1969.10，支出 43 笔 ￥11169.81；跳过 10 笔"_s});
    EXPECT_EQ(entries(temp.db()), before + 50);
    // Nothing is left ticked: importing again adds nothing.
    messages.clear();
    // Booked rows are no longer ticked, so a second click books nothing.
    QTest::mouseClick(button("btnImport"), Qt::LeftButton);
    EXPECT_EQ(entries(temp.db()), before + 50);
}

// A category chosen in the preview that another member deletes before the import: the
// import is refused with what is missing, the choices follow the book, and the import
// goes through once a category is chosen again.
TEST_P(Dialog, ACategoryDeletedMeanwhileIsChosenAgain)
{
    ASSERT_TRUE(dialog.openBill(dataFile(u"wechat.xlsx"_s)));
    chooseMissingCategories();
    ImportModel *model = dialog.model();
    const auto ticked = std::find_if(model->rows().cbegin(), model->rows().cend(),
                                     [](const ImportRow &row) { return row.ticked; });
    ASSERT_NE(ticked, model->rows().cend());
    ASSERT_TRUE(ticked->categoryId);
    // The row number is taken from the iterator's distance because choices() is asked by row.
    const int first = int(ticked - model->rows().cbegin());
    const qint64 gone = *ticked->categoryId;
    const qint64 before = entries(temp.db());
    // The delete goes through a second connection, so the dialog learns of it only when it tries
    // to book.
    temp.openAnother()->exec(
        store::Statement {u"delete from s_fenlei where id=:id"_s, {{u"id"_s, gone}}});

    QTest::mouseClick(button("btnImport"), Qt::LeftButton);
    const QStringList errors = messages.texts(widgets::ScriptedMessageService::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(u"缺少类别"_s)) << errors[0].toStdString();
    EXPECT_EQ(entries(temp.db()), before);
    // After the refusal, the choices are read again from the book and no longer offer the deleted
    // id.
    for (const Choice &choice : model->choices(first, ImportModel::Category))
        EXPECT_NE(choice.id, gone);
    EXPECT_FALSE(dialog.findChild<QLabel *>(u"lblMissing"_s)->text().isEmpty());

    messages.clear();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Only rows that held the deleted category are given a new one; every other row keeps its
        // earlier choice.
        if (model->rows()[row].categoryId == gone)
            model->setData(model->index(row, ImportModel::Category),
                           model->choices(row, ImportModel::Category).first().id,
                           ImportModel::IdRole);
    }
    QTest::mouseClick(button("btnImport"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(widgets::ScriptedMessageService::Kind::Error), QStringList());
    EXPECT_EQ(entries(temp.db()), before + 50);
}

// A file that is not a bill is refused with its reason; the preview stays as it was.
TEST_P(Dialog, RefusedFileChangesNothing)
{
    ASSERT_TRUE(dialog.openBill(dataFile(u"alipay.csv"_s)));
    QTemporaryDir dir;
    // The junk file is two short comma lines with no bill header, so openBill returns false and
    // leaves the earlier preview of 60 rows in place.
    const QString junk = dir.filePath(u"notes.csv"_s);
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just,some\nwords,here\n");
    file.close();
    EXPECT_FALSE(dialog.openBill(junk));
    EXPECT_EQ(messages.texts(widgets::ScriptedMessageService::Kind::Error).size(), 1);
    EXPECT_EQ(dialog.model()->rowCount(), 60);
}

// A neutral trade cannot be ticked, and a category of the other class is not taken.
TEST_P(Dialog, ChoicesStayWithinTheRowsClass)
{
    ASSERT_TRUE(dialog.openBill(dataFile(u"alipay.csv"_s)));
    ImportModel *model = dialog.model();
    int neutral = -1, spending = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        // A row whose entryClass() is empty is neutral: it is neither income nor spending.
        if (!model->rows()[row].entryClass() && neutral < 0)
            neutral = row;
        if (model->rows()[row].entryClass() == store::EntryClass::Expenditure && spending < 0)
            spending = row;
    }
    ASSERT_GE(neutral, 0);
    ASSERT_GE(spending, 0);
    EXPECT_FALSE(
        model->setData(model->index(neutral, ImportModel::Tick), Qt::Checked, Qt::CheckStateRole));
    // The immediately called lambda takes the first category of the first income row; if none is
    // found, it yields 0, which fails the check below.
    const qint64 incomeCategory = model->choices(0, ImportModel::Category).isEmpty() ? 0 : [&] {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->rows()[row].entryClass() == store::EntryClass::Income)
                return model->choices(row, ImportModel::Category).first().id;
        }
        return qint64(0);
    }();
    ASSERT_NE(incomeCategory, 0);
    // setData returns false when given a category of the other class, and the spending row keeps
    // its category.
    EXPECT_FALSE(model->setData(model->index(spending, ImportModel::Category), incomeCategory,
                                ImportModel::IdRole));
}

// Choosing a category for one trade fills the other trades of that counterparty and
// class that have none yet; a category already chosen stays, and other classes too.
TEST_P(Dialog, ACategoryChoiceFillsTheSameCounterpartysOtherTrades)
{
    ASSERT_TRUE(dialog.openBill(dataFile(u"alipay.csv"_s)));
    ImportModel *model = dialog.model();
    const auto rowsOf = [&](const QString &party, store::EntryClass entryClass) {
        QVector<int> found;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->rows()[row].record.counterparty == party
                && model->rows()[row].entryClass() == entryClass)
                found << row;
        }
        return found;
    };
    const QVector<int> spending = rowsOf(u"盒马"_s, store::EntryClass::Expenditure);
    const QVector<int> refunds = rowsOf(u"盒马"_s, store::EntryClass::Income);
    ASSERT_GE(spending.size(), 3);
    ASSERT_FALSE(refunds.isEmpty());
    const auto choices = model->choices(spending[0], ImportModel::Category);
    ASSERT_GE(choices.size(), 2);

    // Setting spending[1] first fills spending[0] and the other 盒马 spending rows, since none has a
    // category yet.
    ASSERT_TRUE(model->setData(model->index(spending[1], ImportModel::Category), choices[1].id,
                               ImportModel::IdRole));
    // This second choice then changes spending[0] alone, because by now every other row has a
    // category.
    ASSERT_TRUE(model->setData(model->index(spending[0], ImportModel::Category), choices[0].id,
                               ImportModel::IdRole));
    EXPECT_EQ(model->rows()[spending[0]].categoryId, choices[0].id);
    EXPECT_EQ(model->rows()[spending[1]].categoryId, choices[1].id);
    for (int row : spending.mid(2))
        EXPECT_EQ(model->rows()[row].categoryId, choices[1].id) << row;
    // The refunds are income, so neither choice reached them.
    for (int row : refunds)
        EXPECT_FALSE(model->rows()[row].categoryId) << row;
}

// Each TEST_P runs once on each engine, and engineTestName names the instances.
INSTANTIATE_TEST_SUITE_P(Engines, Dialog, testsupport::bothEngines(), testsupport::engineTestName);
