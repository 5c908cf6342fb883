#pragma once

#include "loans_statements.h"
#include "widgets/page_context.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTimer;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
}

namespace loans {

class AccountColumnDelegate;

// The register of money borrowed ('S') or lent ('Z'): the loans of a date range in
// a grid, edited there and saved as one batch. A repayment raises the repaid amount
// of its loan. The outstanding amounts feed the account totals at their next rebuild.
class LoanRegister : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoanRegister)
public:
    ~LoanRegister() override;

    QChar classLetter() const { return m_class; }

protected:
    LoanRegister(QChar classLetter, const widgets::PageContext &context, QWidget *parent);

private:
    void buildToolbar();
    void buildGrid();
    void FormCreate();
    void Timer1Timer();
    void Button41Click();
    void Button35Click();
    void DBGridEh6CellClick();
    void Button37Click();
    void Button36Click();
    void openList();
    void arrangeColumns();
    void fitColumns();
    void stampNewRows();
    sql::Filter filter() const;

    widgets::PageContext m_context;
    QChar m_class;
    store::Statement m_lastQuery; // the statement and dates of the last 查询

    store::Query *ADOQuery11; // the loans listed
    store::Query *ADOQuery12; // the accounts, for the 账户 column
    QWidget *Panel1 = nullptr;
    QPushButton *Button35 = nullptr;
    QPushButton *Button36 = nullptr;
    QPushButton *Button37 = nullptr;
    QDateEdit *DateTimePicker3 = nullptr;
    QDateEdit *DateTimePicker4 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button41 = nullptr;
    widgets::DataGrid *DBGridEh6 = nullptr;
    QTimer *Timer1 = nullptr;
    AccountColumnDelegate *m_accountEditor = nullptr;
};

// Money the household borrowed: it adds to the balance of its account.
class BorrowedRegister final : public LoanRegister
{
    Q_OBJECT
public:
    explicit BorrowedRegister(const widgets::PageContext &context, QWidget *parent = nullptr)
        : LoanRegister(QLatin1Char('S'), context, parent)
    {
    }
};

// Money the household lent: it is subtracted from the balance of its account.
class LentRegister final : public LoanRegister
{
    Q_OBJECT
public:
    explicit LentRegister(const widgets::PageContext &context, QWidget *parent = nullptr)
        : LoanRegister(QLatin1Char('Z'), context, parent)
    {
    }
};

} // namespace loans
