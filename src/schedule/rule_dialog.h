#pragma once

#include "schedule_rule.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace widgets {
class MessageService;
}

namespace schedule {

// When a repeating entry falls ("设为周期", "修改"): frequency, start, end, whether to
// confirm first, whether it only reminds; the amount may be changed too.
//
// Object names: unitBox (每天/每周/每月/每年), weekdayBox, monthDayBox (1 日 .. 31 日, 月末),
// yearMonthBox, yearDayBox, startDate, foreverButton, untilButton, endDate, timesButton,
// countBox, amountEdit, confirmBox (提醒我确认), remindBox (只提醒), aheadBox, okButton,
// cancelButton.
class RuleDialog final : public QDialog
{
    Q_OBJECT
public:
    // `rule` carries the entry and, for a change, its frequency; `summary` says what
    // is booked ("支出 房租 3000").
    RuleDialog(const Rule &rule, const QString &summary, widgets::MessageService &messages,
               QWidget *parent = nullptr);

    // The rule as the dialog stands.
    Rule rule() const;

private:
    void showUnitFields();
    void takeInput(); // checks, then accepts

    widgets::MessageService &m_messages;
    Rule m_rule;
    QComboBox *m_unit;
    QComboBox *m_weekday;
    QComboBox *m_monthDay;
    QSpinBox *m_yearMonth;
    QSpinBox *m_yearDay;
    QLabel *m_onLabel;
    QDateEdit *m_start;
    QRadioButton *m_forever;
    QRadioButton *m_until;
    QDateEdit *m_end;
    QRadioButton *m_times;
    QSpinBox *m_count;
    QLineEdit *m_amount;
    QCheckBox *m_confirm;
    QCheckBox *m_remind;
    QSpinBox *m_ahead;
};

} // namespace schedule
