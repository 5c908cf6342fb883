#pragma once

#include "hosted_page.h"
#include "ledger/entry_page.h"
#include "ledger/expenditure_page.h"
#include "ledger/income_page.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/lookup_combo.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// An entry page hosted on a starter book (the file unless told), with the clock fixed
// on 2012-03-05.
class PageFixture : public testsupport::HostedPage<ledger::EntryPage>
{
protected:
    using Engine = testsupport::Engine;

    static QDate today() { return QDate(2012, 3, 5); }

    explicit PageFixture(Engine engine = Engine::File) : HostedPage(engine)
    {
        clock.set(QDateTime(today(), QTime(9, 30)));
    }

    using Mode = ledger::EntryPage::Mode;

    // The expenditure page, or else the income page, shown on screen.
    void open(bool expenditure = true)
    {
        if (expenditure)
            HostedPage::open<ledger::ExpenditurePage>();
        else
            HostedPage::open<ledger::IncomePage>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    template<typename T> T *child(const char16_t *name) const
    {
        return control<T>(QString::fromUtf16(name).toLatin1().constData());
    }
    QLineEdit *edit(const char16_t *name) const { return child<QLineEdit>(name); }
    QDateEdit *date(const char16_t *name) const { return child<QDateEdit>(name); }
    widgets::DataGrid *grid(const char16_t *name) const { return child<widgets::DataGrid>(name); }
    widgets::LookupComboBox *combo(const char16_t *name) const
    {
        return child<widgets::LookupComboBox>(name);
    }
    QWidget *box(const char16_t *name) const { return child<QWidget>(name); }
    // Clicked the way the program clicks, so the hidden reload button works too.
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
    QVariant scalar(const QString &sql, const store::Params &params = {})
    {
        store::Query q(database.db());
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParameter(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }
    int entries() { return scalar(QStringLiteral("select count(*) from s_shouru")).toInt(); }
    qint64 categoryId(const QString &name)
    {
        return scalar(QStringLiteral("select id from s_fenlei where f_name=:n"),
                      {{QStringLiteral("n"), name}})
            .toLongLong();
    }
    // An entry written straight into the table: member 1, account 1 (现金).
    void addEntry(const QString &category, const QString &amount, const QDate &day,
                  const QString &note, store::EntryClass cls = store::EntryClass::Expenditure)
    {
        database.db().exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,"
                                          "s_other,s_zhanghuid,s_date,f_class) values "
                                          "(:f,:j,1,:o,1,:d,:c)"),
                           {{QStringLiteral("f"), categoryId(category)},
                            {QStringLiteral("j"), amount.toDouble()},
                            {QStringLiteral("o"), note},
                            {QStringLiteral("d"), day},
                            {QStringLiteral("c"), store::letter(cls)}});
    }

    int listRows() const { return grid(u"DBGridEh1")->model()->rowCount(); }
    QString listCell(int row, const QString &field) const
    {
        return grid(u"DBGridEh1")->cellText(row, field);
    }
};
