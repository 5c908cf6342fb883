#pragma once

#include "schedule_book.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace store {
class Connection;
}
namespace widgets {
class MessageService;
}

namespace schedule {

// Every due occurrence of the rules that ask first, in one list: date, category,
// amount (editable), note, each ticked. "记账" books the ticked ones, "跳过" lets them
// go; both leave the others in the list, and the dialog closes when none is left.
// "稍后" closes and asks again at the next check.
// Object names: dueTable, bookButton, skipButton, laterButton.
class ConfirmDialog final : public QDialog
{
    Q_OBJECT
public:
    ConfirmDialog(store::Connection &db, std::vector<Occurrence> due,
                  widgets::MessageService &messages, QWidget *parent = nullptr);

    int rowCount() const { return int(m_due.size()); }
    int booked() const { return m_booked; }

private:
    void fill();
    std::vector<int> tickedRows() const;
    void bookTicked();
    void skipTicked();
    void dropRows(const std::vector<int> &rows);

    store::Connection &m_db;
    std::vector<Occurrence> m_due;
    widgets::MessageService &m_messages;
    QTableWidget *m_table;
    QLabel *m_caption;
    int m_booked = 0;
};

} // namespace schedule
