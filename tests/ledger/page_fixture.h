#pragma once

#include "ledger/entry_page.h"
#include "ledger/income_page.h"
#include "ledger/expenditure_page.h"
#include "store/clock.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/data_grid.h"
#include "widgets/lookup_combo.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A starter database, a scripted message service, a clock fixed on 2012-03-05 and
// an entry page shown off screen.
class PageFixture : public ::testing::Test
{
protected:
    static QDate today() { return QDate(2012, 3, 5); }

    void TearDown() override { page.reset(); }

    widgets::PageContext context() { return {database.db(), messages, clock}; }
    using Mode = ledger::EntryPage::Mode;

    void open(bool expenditure = true)
    {
        page.reset();
        if (expenditure)
            page = std::make_unique<ledger::ExpenditurePage>(context());
        else
            page = std::make_unique<ledger::IncomePage>(context());
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    template<typename T> T *child(const char16_t *name) const
    {
        T *w = page->findChild<T *>(QString::fromUtf16(name));
        EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
        return w;
    }
    QLineEdit *edit(const char16_t *name) const { return child<QLineEdit>(name); }
    QDateEdit *date(const char16_t *name) const { return child<QDateEdit>(name); }
    widgets::DataGrid *grid(const char16_t *name) const { return child<widgets::DataGrid>(name); }
    widgets::LookupComboBox *combo(const char16_t *name) const
    {
        return child<widgets::LookupComboBox>(name);
    }
    QWidget *box(const char16_t *name) const { return child<QWidget>(name); }
    void click(const char16_t *button) const { child<QPushButton>(button)->click(); }

    // A click in the middle of a row of a grid, as the mouse makes it.
    void clickRow(const char16_t *gridName, int row) const
    {
        widgets::DataGrid *g = grid(gridName);
        const QRect r = g->visualRect(g->model()->index(row, 1));
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Types text key by key, Chinese characters too (as an input method delivers them).
    static void typeText(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(w, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Types a category text and takes the first row the picker lists.
    void pickCategory(const QString &typed) const
    {
        QLineEdit *category = edit(u"Edit3");
        category->clear();
        typeText(category, typed);
        ASSERT_FALSE(box(u"GroupBox5")->isHidden());
        ASSERT_GT(grid(u"DBGridEh2")->model()->rowCount(), 0);
        clickRow(u"DBGridEh2", 0);
    }

    void typeAmount(const QString &keys) const
    {
        edit(u"Edit1")->clear();
        typeText(edit(u"Edit1"), keys);
    }

    // The first value of a statement of the pages' dialect.
    QVariant scalar(const QString &sql, const store::Params &params = {}) const
    {
        store::Query q(database.db());
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParameter(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }
    int entries() const { return scalar(QStringLiteral("select count(*) from s_shouru")).toInt(); }
    qint64 categoryId(const QString &name) const
    {
        return scalar(QStringLiteral("select id from s_fenlei where f_name=:n"),
                      {{QStringLiteral("n"), name}})
            .toLongLong();
    }
    // An entry written straight into the table: member 1, account 1 (现金).
    void addEntry(const QString &category, const QString &amount, const QDate &day,
                  const QString &note, const QString &cls = QStringLiteral("Z")) const
    {
        database.db().exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,"
                                          "s_other,s_zhanghuid,s_date,f_class) values "
                                          "(:f,:j,1,:o,1,:d,:c)"),
                           {{QStringLiteral("f"), categoryId(category)},
                            {QStringLiteral("j"), amount.toDouble()},
                            {QStringLiteral("o"), note},
                            {QStringLiteral("d"), day},
                            {QStringLiteral("c"), cls}});
    }

    int listRows() const { return grid(u"DBGridEh1")->model()->rowCount(); }
    QString listCell(int row, const QString &field) const
    {
        return grid(u"DBGridEh1")->cellText(row, field);
    }

    mutable testsupport::TempDatabase database;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime(today(), QTime(9, 30))};
    std::unique_ptr<ledger::EntryPage> page;
};
