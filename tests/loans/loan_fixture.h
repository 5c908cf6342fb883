#pragma once

#include "hosted_page.h"
#include "loans/loan_register.h"
#include "store/class_letter.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/query_model.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using store::LoanClass;

// The two loan registers hosted on a starter database, driven through their named
// controls. Accounts: 1 现金, 2 银行卡, 3 支付宝.
class LoanFixture : public testsupport::HostedPage<loans::LoanRegister>
{
protected:
    explicit LoanFixture(testsupport::Engine engine = testsupport::Engine::File)
        : HostedPage(engine), db(database.db())
    {
    }

    // Opens the register of the class (Borrowed is stored as 'S', Lent as 'Z'), as
    // the main window hosts it, and waits for its first list.
    loans::LoanRegister &open(LoanClass cls, const QDate &today = QDate(2026, 6, 15))
    {
        clock.set(QDateTime(today, QTime(10, 0)));
        if (cls == LoanClass::Borrowed)
            HostedPage::open<loans::BorrowedRegister>();
        else
            HostedPage::open<loans::LentRegister>();
        auto *timer = page->findChild<QTimer *>(QStringLiteral("Timer1"));
        for (int i = 0; timer && timer->isActive() && i < 200; ++i)
            QTest::qWait(5);
        QCoreApplication::processEvents();
        return *page;
    }

    widgets::DataGrid *grid() { return control<widgets::DataGrid>("DBGridEh6"); }
    store::Query &rows() { return *grid()->query(); }

    // Lists the loans of a filter and date range through the bar.
    void query(const QString &filter, const QDate &from, const QDate &to)
    {
        control<QDateEdit>("DateTimePicker3")->setDate(from);
        control<QDateEdit>("DateTimePicker4")->setDate(to);
        auto *box = control<QComboBox>("ComboBox1");
        box->setCurrentIndex(box->findText(filter));
        click("Button41");
    }

    void save(bool ok = true)
    {
        messages.answer(ok);
        click("Button37");
    }

    // Types a value into a cell, as its editor would hand it over.
    bool type(int row, const QString &field, const QVariant &value)
    {
        auto *model = grid()->queryModel();
        return model->setData(model->index(row, model->columnOf(field)), value);
    }

    void clickCell(int row, const QString &field)
    {
        auto *model = grid()->queryModel();
        const QRect r = grid()->visualRect(model->index(row, model->columnOf(field)));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }

    QString cell(int row, const char *field)
    {
        return grid()->cellText(row, QString::fromUtf8(field));
    }
    QString footer(const char *field) { return grid()->footerText(QString::fromUtf8(field)); }

    // A loan straight into the file; j_yuMoney as the page keeps it.
    void loan(LoanClass cls, const char *day, int account, double amount, double repaid = 0)
    {
        db.exec(QStringLiteral("insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,"
                               "j_yuMoney) values (:c,:d,:z,:a,:r,:y)"),
                {{QStringLiteral("c"), store::letter(cls)},
                 {QStringLiteral("d"), QString::fromLatin1(day)},
                 {QStringLiteral("z"), account},
                 {QStringLiteral("a"), amount},
                 {QStringLiteral("r"), repaid},
                 {QStringLiteral("y"), amount - repaid}});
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

    qlonglong loanCount()
    {
        return scalar(QStringLiteral("select count(*) from s_jie")).toLongLong();
    }

    using Kind = widgets::ScriptedMessageService::Kind;

    store::Connection &db;
};
