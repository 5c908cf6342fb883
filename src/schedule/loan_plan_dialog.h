#pragma once

#include "schedule_rule.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QCheckBox;

namespace store {
class Connection;
}
namespace widgets {
class MessageService;
struct LoanPlan;
} // namespace widgets

namespace schedule {

// "还款计划" of a loan: so much every month on a day, so many times, booked to a
// category (expenditure for money borrowed, income for money lent), asking first
// unless told otherwise. Object names: amountEdit, dayBox, startDate, countBox,
// categoryBox, confirmBox, okButton, cancelButton.
class LoanPlanDialog final : public QDialog
{
    Q_OBJECT
public:
    LoanPlanDialog(store::Connection &db, const widgets::LoanPlan &plan, qint64 memberId,
                   widgets::MessageService &messages, QWidget *parent = nullptr);

    Rule rule() const;

private:
    void takeInput();

    widgets::MessageService &m_messages;
    Rule m_rule;
    QLineEdit *m_amount;
    QComboBox *m_day;
    QDateEdit *m_start;
    QSpinBox *m_count;
    QComboBox *m_category;
    QCheckBox *m_confirm;
};

} // namespace schedule
