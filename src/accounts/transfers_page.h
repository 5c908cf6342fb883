#pragma once

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

namespace store {
class Clock;
class Connection;
class Query;
} // namespace store
namespace widgets {
class DataGrid;
class MessageService;
struct PageContext;
} // namespace widgets

namespace accounts {

// The transfers page: money moved from one account to another, typed into a grid
// and saved as one batch. Saving changes no account total; the next rebuild does.
class TransfersPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransfersPage)
public:
    TransfersPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~TransfersPage() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildGrid();
    void FormCreate();
    void Button41Click();
    void Button38Click();
    void appendDatedRow();
    void DBGridEh7MouseDown();
    void Button40Click();
    void Button39Click();
    void arrangeColumns();

    store::Connection &m_db;
    widgets::MessageService &m_messages;
    const store::Clock &m_clock;

    store::Query *ADOQuery1; // the transfers of the date range
    store::Query *ADOQuery2; // the account list
    QWidget *Panel1 = nullptr;
    QPushButton *Button38 = nullptr;
    QPushButton *Button39 = nullptr;
    QPushButton *Button40 = nullptr;
    QLabel *Label1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QPushButton *Button41 = nullptr;
    widgets::DataGrid *DBGridEh7 = nullptr;
};

} // namespace accounts
