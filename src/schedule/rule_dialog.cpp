/*
 * Edits one repeating rule in a form: amount, frequency with the day field that fits it, start
 * date, one of three ways to end, and whether it books after confirmation or only reminds ahead of
 * time. The constructor fills every field from the given rule, and showUnitFields keeps only the
 * day field of the chosen unit visible. takeInput validates and accepts, and rule() merges the
 * fields into a copy of the rule passed in, so fields the form does not show are carried over
 * unchanged.
 */
#include "rule_dialog.h"

#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdlib>

namespace schedule {
namespace {

// Gives the start and end pickers the same format and a calendar popup; the returned widget
// belongs to parent.
QDateEdit *datePicker(const QString &name, const QDate &date, QWidget *parent)
{
    auto *picker = new QDateEdit(date, parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

RuleDialog::RuleDialog(const Rule &rule, const QString &summary, widgets::MessageService &messages,
                       QWidget *parent)
    : QDialog(parent), m_messages(messages), m_rule(rule)
{
    setObjectName(QStringLiteral("RuleDialog"));
    setWindowTitle(QStringLiteral("设为周期"));
    auto *form = new QFormLayout;

    auto *what = new QLabel(summary, this);
    what->setObjectName(QStringLiteral("summaryLabel"));
    what->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("账　目："), what);

    m_amount = new QLineEdit(rule.amount.toPlainString(), this);
    m_amount->setObjectName(QStringLiteral("amountEdit"));
    m_amount->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("金　额："), m_amount);

    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("unitBox"));
    m_unit->addItem(QStringLiteral("每天"), QVariant(int(Unit::Day)));
    m_unit->addItem(QStringLiteral("每周"), QVariant(int(Unit::Week)));
    m_unit->addItem(QStringLiteral("每月"), QVariant(int(Unit::Month)));
    m_unit->addItem(QStringLiteral("每年"), QVariant(int(Unit::Year)));
    m_unit->setCurrentIndex(m_unit->findData(int(rule.unit)));
    form->addRow(QStringLiteral("频　率："), m_unit);

    auto *on = new QWidget(this);
    auto *onRow = new QHBoxLayout(on);
    onRow->setContentsMargins(0, 0, 0, 0);
    m_weekday = new QComboBox(on);
    m_weekday->setObjectName(QStringLiteral("weekdayBox"));
    const QStringList weekdays {QStringLiteral("周一"), QStringLiteral("周二"),
                                QStringLiteral("周三"), QStringLiteral("周四"),
                                QStringLiteral("周五"), QStringLiteral("周六"),
                                QStringLiteral("周日")};
    for (int d = 1; d <= 7; ++d)
        m_weekday->addItem(weekdays.at(d - 1), d);
    m_monthDay = new QComboBox(on);
    m_monthDay->setObjectName(QStringLiteral("monthDayBox"));
    for (int d = 1; d <= 31; ++d)
        m_monthDay->addItem(QStringLiteral("%1 日").arg(d), d);
    m_monthDay->addItem(QStringLiteral("月末"), MonthEnd);
    m_yearMonth = new QSpinBox(on);
    m_yearMonth->setObjectName(QStringLiteral("yearMonthBox"));
    m_yearMonth->setRange(1, 12);
    m_yearMonth->setSuffix(QStringLiteral(" 月"));
    m_yearDay = new QSpinBox(on);
    m_yearDay->setObjectName(QStringLiteral("yearDayBox"));
    m_yearDay->setRange(1, 31);
    m_yearDay->setSuffix(QStringLiteral(" 日"));
    // All four day fields share one row, and showUnitFields shows only those of the current unit.
    // Switching unit therefore keeps the values already picked in the other fields.
    for (QWidget *w : {static_cast<QWidget *>(m_weekday), static_cast<QWidget *>(m_monthDay),
                       static_cast<QWidget *>(m_yearMonth), static_cast<QWidget *>(m_yearDay)})
        onRow->addWidget(w);
    onRow->addStretch();
    m_onLabel = new QLabel(QStringLiteral("日　子："), this);
    form->addRow(m_onLabel, on);

    // An invalid start falls back to today, and the day fields of the units the rule does not use
    // take their defaults from this date.
    const QDate start = rule.start.isValid() ? rule.start : QDate::currentDate();
    m_weekday->setCurrentIndex(
        m_weekday->findData(rule.unit == Unit::Week ? rule.day : start.dayOfWeek()));
    // The nested choice reduces to rule.day for a monthly rule and start.day() for every other
    // unit, so a yearly rule's day does not land in this box.
    m_monthDay->setCurrentIndex(
        m_monthDay->findData(rule.unit == Unit::Month || rule.unit == Unit::Year
                                 ? (rule.unit == Unit::Month ? rule.day : start.day())
                                 : start.day()));
    // A yearly rule keeps its own month and day; the other units take the start date's month and
    // day.
    m_yearMonth->setValue(rule.unit == Unit::Year ? rule.month : start.month());
    m_yearDay->setValue(rule.unit == Unit::Year ? rule.day : start.day());

    m_start = datePicker(QStringLiteral("startDate"), start, this);
    form->addRow(QStringLiteral("开始日期："), m_start);

    auto *ends = new QWidget(this);
    auto *endRows = new QVBoxLayout(ends);
    endRows->setContentsMargins(0, 0, 0, 0);
    // The three radio buttons share the parent ends and so exclude each other. The one checked at
    // first is "到" when the rule has an end date, then "共" when it has a count, and otherwise
    // "一直重复".
    m_forever = new QRadioButton(QStringLiteral("一直重复"), ends);
    m_forever->setObjectName(QStringLiteral("foreverButton"));
    auto *untilRow = new QHBoxLayout;
    m_until = new QRadioButton(QStringLiteral("到"), ends);
    m_until->setObjectName(QStringLiteral("untilButton"));
    // Without an end date, the picker proposes one year after the start; it is used only if "到" is
    // chosen.
    m_end = datePicker(QStringLiteral("endDate"), rule.end.isValid() ? rule.end : start.addYears(1),
                       ends);
    untilRow->addWidget(m_until);
    untilRow->addWidget(m_end);
    untilRow->addWidget(new QLabel(QStringLiteral("为止"), ends));
    untilRow->addStretch();
    auto *timesRow = new QHBoxLayout;
    m_times = new QRadioButton(QStringLiteral("共"), ends);
    m_times->setObjectName(QStringLiteral("timesButton"));
    m_count = new QSpinBox(ends);
    m_count->setObjectName(QStringLiteral("countBox"));
    m_count->setRange(1, 9999);
    // A count of zero means no count was set, and the box then proposes 12.
    m_count->setValue(rule.count > 0 ? rule.count : 12);
    timesRow->addWidget(m_times);
    timesRow->addWidget(m_count);
    timesRow->addWidget(new QLabel(QStringLiteral("次"), ends));
    timesRow->addStretch();
    endRows->addWidget(m_forever);
    endRows->addLayout(untilRow);
    endRows->addLayout(timesRow);
    (rule.end.isValid() ? m_until : rule.count > 0 ? m_times : m_forever)->setChecked(true);
    form->addRow(QStringLiteral("结　束："), ends);

    m_confirm = new QCheckBox(QStringLiteral("提醒我确认"), this);
    m_confirm->setObjectName(QStringLiteral("confirmBox"));
    m_confirm->setToolTip(QStringLiteral("到期时先列出来，由您确认后再记账"));
    m_confirm->setChecked(rule.confirm);
    form->addRow(QString(), m_confirm);

    auto *remindRow = new QHBoxLayout;
    m_remind = new QCheckBox(QStringLiteral("只提醒，不记账（账单提醒），提前"), this);
    m_remind->setObjectName(QStringLiteral("remindBox"));
    m_remind->setChecked(rule.remindOnly);
    m_ahead = new QSpinBox(this);
    m_ahead->setObjectName(QStringLiteral("aheadBox"));
    m_ahead->setRange(0, 60);
    m_ahead->setValue(rule.daysAhead);
    remindRow->addWidget(m_remind);
    remindRow->addWidget(m_ahead);
    remindRow->addWidget(new QLabel(QStringLiteral("天"), this));
    remindRow->addStretch();
    form->addRow(QString(), remindRow);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    auto *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    showUnitFields();
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this] { showUnitFields(); });
    // Reminding only and asking first exclude each other: ticking remindBox enables the days-ahead
    // box and disables confirmBox. The two lines after the connections set the same start state,
    // because setChecked ran before these connections existed.
    connect(m_remind, &QCheckBox::toggled, m_ahead, &QWidget::setEnabled);
    connect(m_remind, &QCheckBox::toggled, m_confirm,
            [this](bool remindOnly) { m_confirm->setEnabled(!remindOnly); });
    m_ahead->setEnabled(rule.remindOnly);
    m_confirm->setEnabled(!rule.remindOnly);
    widgets::connectGuarded(ok, &QPushButton::clicked, this, m_messages, [this] { takeInput(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void RuleDialog::showUnitFields()
{
    const Unit unit = Unit(m_unit->currentData().toInt());
    m_weekday->setVisible(unit == Unit::Week);
    m_monthDay->setVisible(unit == Unit::Month);
    m_yearMonth->setVisible(unit == Unit::Year);
    m_yearDay->setVisible(unit == Unit::Year);
    // A daily rule has no day field, so its label is hidden too.
    m_onLabel->setVisible(unit != Unit::Day);
}

Rule RuleDialog::rule() const
{
    Rule rule = m_rule;
    rule.unit = Unit(m_unit->currentData().toInt());
    switch (rule.unit) {
    case Unit::Day:
        // Daily rules store day 0. A yearly rule takes both month and day, while the other units
        // leave month as it was in the original rule.
        rule.day = 0;
        break;
    case Unit::Week:
        rule.day = m_weekday->currentData().toInt();
        break;
    case Unit::Month:
        rule.day = m_monthDay->currentData().toInt();
        break;
    case Unit::Year:
        rule.month = m_yearMonth->value();
        rule.day = m_yearDay->value();
        break;
    }
    rule.start = m_start->date();
    // An invalid end and a count of 0 mark the options not chosen, so at most one of end or count
    // is set.
    rule.end = m_until->isChecked() ? m_end->date() : QDate();
    rule.count = m_times->isChecked() ? m_count->value() : 0;
    // An amount that does not parse keeps the rule's previous amount; takeInput checks the text
    // separately.
    if (const auto amount = store::Money::parse(m_amount->text().trimmed()))
        rule.amount = *amount;
    rule.remindOnly = m_remind->isChecked();
    // The returned rule never both reminds only and asks first, and its days ahead is 0 unless it
    // reminds only.
    rule.confirm = !rule.remindOnly && m_confirm->isChecked();
    rule.daysAhead = rule.remindOnly ? m_ahead->value() : 0;
    return rule;
}

void RuleDialog::takeInput()
{
    const auto amount = store::Money::parse(m_amount->text().trimmed());
    // Zero and amounts past the bound are refused; negative amounts are allowed.
    if (!amount || *amount == store::Money()
        || std::abs(amount->units()) > store::Money::BoundYuan * store::Money::Scale) {
        m_messages.error(QStringLiteral("对不起，金额不能为零，也不能超过一万亿元"));
        m_amount->setFocus();
        return;
    }
    const Rule r = rule();
    // 2000 is a leap year, so 29 February passes while 31 April is refused. For month 2 and day
    // 30, daysInMonth gives 29, so the message names 2 月 and 30 日.
    if (r.unit == Unit::Year && r.day > QDate(2000, r.month, 1).daysInMonth()) {
        m_messages.error(
            QStringLiteral("%1 月没有 %2 日，请重新选择日子！").arg(r.month).arg(r.day));
        m_yearDay->setFocus();
        return;
    }
    if (r.end.isValid() && r.end < r.start) {
        m_messages.error(QStringLiteral("结束日期不能早于开始日期！"));
        m_end->setFocus();
        return;
    }
    // When withinLimits(r, 0) is false, the error says no entry falls between the start and end
    // dates, and the focus goes to the end date.
    if (!withinLimits(r, 0)) {
        m_messages.error(QStringLiteral("开始日期与结束日期之间没有一次要记的账！"));
        m_end->setFocus();
        return;
    }
    accept();
}

} // namespace schedule
