#pragma once

#include "loans_statements.h"
#include "store/class_letter.h"
#include "widgets/page_context.h"
#include "widgets/pending_edits.h"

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
class UndoActions;
} // namespace widgets

namespace loans {

class AccountColumnDelegate;

// The register of money borrowed or lent (store::LoanClass: Borrowed is stored as 'S',
// Lent as 'Z' in s_jie.j_class): the loans of a date range in a grid, edited there and
// saved as one batch. A repayment raises the repaid amount of its loan. The outstanding
// amounts feed the account totals at their next rebuild.
//
// Controls keep these object names, which tests look them up by: Panel1 toolbar with
// Button35 增加, Button36 删除, Button37 保存, DateTimePicker3 / DateTimePicker4 date
// range, ComboBox1 filter and Button41 查询; DBGridEh6 the grid over ADOQuery11, the
// accounts of its 账户 column in ADOQuery12; Timer1 brings the first list.
class LoanRegister : public QWidget, public widgets::PendingEdits
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoanRegister)
public:
    ~LoanRegister() override;

    store::LoanClass loanClass() const { return m_loanClass; }

    bool hasPendingEdits() const override;
    bool savePendingEdits() override;
    void discardPendingEdits() override;

protected:
    LoanRegister(store::LoanClass loanClass, const widgets::PageContext &context, QWidget *parent);

private:
    void buildToolbar();
    void buildGrid();
    void setUpDatesAndGrid();
    void showFirstList();
    void listLoans();
    void addLoan();
    void stampClickedRow();
    void saveLoans();
    bool writeLoans();
    QString missingAmountMessage() const;
    void deleteCurrentLoan();
    void planRepayments(); // 还款计划
    void openList();
    void arrangeColumns();
    void fitColumns();
    void stampNewRows();
    sql::Filter filter() const;

    widgets::PageContext m_context;
    store::LoanClass m_loanClass;
    store::Statement m_lastQuery; // the statement and dates of the last 查询

    store::Query *m_loans;    // the loans listed
    store::Query *m_accounts; // the accounts, for the 账户 column
    QWidget *m_toolbar = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_planButton = nullptr; // 还款计划
    QDateEdit *m_fromDate = nullptr;
    QDateEdit *m_toDate = nullptr;
    QComboBox *m_filterBox = nullptr;
    QPushButton *m_queryButton = nullptr;
    widgets::DataGrid *m_grid = nullptr;
    QTimer *m_firstListTimer = nullptr;
    AccountColumnDelegate *m_accountEditor = nullptr;
    widgets::UndoActions *m_undo = nullptr;         // Ctrl+Z / Ctrl+Y of saves and deletes
    QString undoLabel(const QString &action) const; // "删除借入记录"
};

// Money the household borrowed (stored as 'S'): it adds to the balance of its account.
class BorrowedRegister final : public LoanRegister
{
    Q_OBJECT
public:
    explicit BorrowedRegister(const widgets::PageContext &context, QWidget *parent = nullptr)
        : LoanRegister(store::LoanClass::Borrowed, context, parent)
    {
    }
};

// Money the household lent (stored as 'Z'): it is subtracted from the balance of its
// account.
class LentRegister final : public LoanRegister
{
    Q_OBJECT
public:
    explicit LentRegister(const widgets::PageContext &context, QWidget *parent = nullptr)
        : LoanRegister(store::LoanClass::Lent, context, parent)
    {
    }
};

} // namespace loans
