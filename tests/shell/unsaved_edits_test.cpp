// The frame asks about a page's unsaved edits before another page replaces it and
// before the program closes; 取消 stays where the user is.
#include "shell/main_window.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"
#include "widgets/pending_edits.h"
#include "widgets/query_model.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using shell::MainWindow;
using shell::PageId;
using widgets::SaveChoice;
using widgets::ScriptedMessageService;

// The main window with the program's own pages, on a book with one borrowed loan
// of 1000, 300 repaid.
class FrameWithEdits : public ::testing::Test
{
protected:
    FrameWithEdits()
        : data(t.path(), QString::fromLatin1(testsupport::TempDatabase::Password))
        , clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)))
    {
        data.connection().exec(
            QStringLiteral("insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,"
                           "j_yuMoney) values ('S','2026-06-02',1,1000,300,700)"));
        window = std::make_unique<MainWindow>(
            MainWindow::Services {data,
                                  messages,
                                  clock,
                                  store::AppSettings::load(QString()),
                                  [](const QUrl &) {},
                                  [] { return true; },
                                  {},
                                  {}});
    }

    // Opens 借入管理 and types 400 over the repaid 300.
    void editLoan()
    {
        window->navigate(QStringLiteral("Label15"));
        ASSERT_EQ(window->currentPageId(), PageId::Borrowed);
        auto *timer = window->currentPage()->findChild<QTimer *>(QStringLiteral("Timer1"));
        for (int i = 0; timer && timer->isActive() && i < 200; ++i)
            QTest::qWait(5);
        auto *grid
            = window->currentPage()->findChild<widgets::DataGrid *>(QStringLiteral("DBGridEh6"));
        ASSERT_NE(grid, nullptr);
        auto *model = grid->queryModel();
        ASSERT_EQ(model->rowCount(), 1);
        ASSERT_TRUE(model->setData(model->index(0, model->columnOf(QStringLiteral("已还金额"))),
                                   QStringLiteral("400")));
        messages.clear();
    }

    void answer(SaveChoice choice) { messages.answerSave(choice); }

    double storedRepaid()
    {
        store::Query q(data.connection());
        q.open(store::Statement {QStringLiteral("select j_ruMoney from s_jie"), {}});
        return q.field(0).asMoney().toDouble();
    }

    bool asked() const
    {
        return !messages.isEmpty() && messages.texts().first() == widgets::unsavedEditsQuestion();
    }

    testsupport::TempDatabase t;
    store::DataModule data;
    ScriptedMessageService messages;
    store::FixedClock clock;
    std::unique_ptr<MainWindow> window;
};

// Another page: 取消 keeps the page and its edit, 不保存 leaves without writing,
// 保存 writes and leaves.
TEST_F(FrameWithEdits, ChangingThePageAsksFirst)
{
    const struct
    {
        SaveChoice choice;
        bool leaves;
        double stored;
    } cases[] = {{SaveChoice::Cancel, false, 300},
                 {SaveChoice::Discard, true, 300},
                 {SaveChoice::Save, true, 400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choice));
        editLoan();
        QPointer<QWidget> loans = window->currentPage();
        answer(c.choice);
        window->navigate(QStringLiteral("Label5")); // 万年历
        EXPECT_TRUE(asked());
        EXPECT_EQ(messages.pendingAnswers(), 0);
        EXPECT_EQ(window->currentPageId(), c.leaves ? PageId::Calendar : PageId::Borrowed);
        EXPECT_EQ(loans.isNull(), c.leaves);
        EXPECT_EQ(storedRepaid(), c.stored);
        if (!c.leaves) {
            auto *edits = dynamic_cast<widgets::PendingEdits *>(loans.data());
            ASSERT_NE(edits, nullptr);
            EXPECT_TRUE(edits->hasPendingEdits());
        }
        window->navigate(QStringLiteral("Label5"));
    }
}

// A page without edits is left without a word.
TEST_F(FrameWithEdits, NothingTypedNothingAsked)
{
    window->navigate(QStringLiteral("Label15"));
    window->navigate(QStringLiteral("Label26"));
    EXPECT_EQ(window->currentPageId(), PageId::Lent);
    EXPECT_TRUE(messages.isEmpty());
}

// Closing the window and the close control ask too; 取消 keeps the program open.
TEST_F(FrameWithEdits, ClosingAsksFirst)
{
    QSignalSpy ending(window.get(), &MainWindow::terminateRequested);
    editLoan();
    answer(SaveChoice::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(asked());

    messages.clear();
    answer(SaveChoice::Cancel);
    auto *closeControl = window->findChild<QAbstractButton *>(QStringLiteral("Label1"));
    ASSERT_NE(closeControl, nullptr);
    closeControl->click();
    EXPECT_TRUE(asked());
    EXPECT_EQ(ending.size(), 0);

    messages.clear();
    answer(SaveChoice::Save);
    closeControl->click();
    EXPECT_EQ(ending.size(), 1);
    EXPECT_EQ(storedRepaid(), 400);
    // Saved: the close that follows asks nothing more.
    messages.clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
