/*
 * Builds a monthly repayment rule for one loan. The constructor puts the parts that come from the
 * loan into m_rule (entry class, member, account, loan, unit and note) and gives the other fields
 * defaults taken from the loan. takeInput checks the amount and the category before accepting, and
 * rule() then merges the field values into a copy of m_rule.
 */
#include "loan_plan_dialog.h"

#include "schedule_book.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace schedule {

LoanPlanDialog::LoanPlanDialog(store::Connection &db, const widgets::LoanPlan &plan,
                               qint64 memberId, widgets::MessageService &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("LoanPlanDialog"));
    setWindowTitle(QStringLiteral("还款计划"));
    const bool borrowed = plan.loanClass == store::LoanClass::Borrowed;
    // Borrowed money is repaid as an expenditure; any other loan class is collected as income. The
    // category list below is filtered by this class.
    m_rule.entryClass = borrowed ? store::EntryClass::Expenditure : store::EntryClass::Income;
    m_rule.memberId = memberId;
    m_rule.accountId = plan.accountId;
    m_rule.loanId = plan.loanId;
    m_rule.unit = Unit::Month;
    m_rule.note
        = (borrowed ? QStringLiteral("还款：") : QStringLiteral("收回借款：")) + plan.person;

    // An invalid loan date falls back to today, so the day box and the start date always get a
    // valid date.
    const QDate made = plan.date.isValid() ? plan.date : QDate::currentDate();
    constexpr int Months = 12;
    auto *form = new QFormLayout;
    auto *who = new QLabel(QStringLiteral("%1 %2，未还 %3")
                               .arg(borrowed ? QStringLiteral("借入") : QStringLiteral("借出"),
                                    plan.person, plan.amount.toFixed(2)),
                           this);
    who->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("借　款："), who);

    // One twelfth of the outstanding amount, rounded half up to a multiple of 100 units. For
    // 1,000,000 units: 1,000,000 / 12 = 83,333, plus 50 gives 83,383, divided by 100 gives 833,
    // and times 100 gives 83,300. The twelve is fixed and does not follow the count chosen below.
    const store::Money monthly
        = store::Money::fromUnits((plan.amount.units() / Months + 50) / 100 * 100);
    m_amount = new QLineEdit(monthly.toPlainString(), this);
    m_amount->setObjectName(QStringLiteral("amountEdit"));
    m_amount->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("每月金额："), m_amount);

    m_day = new QComboBox(this);
    m_day->setObjectName(QStringLiteral("dayBox"));
    for (int d = 1; d <= 31; ++d)
        m_day->addItem(QStringLiteral("%1 日").arg(d), d);
    m_day->addItem(QStringLiteral("月末"), MonthEnd);
    // Days 1 to 31 are all in the box, so the loan's day of month is always found. MonthEnd is
    // never preselected, even for a loan made on the last day of a month.
    m_day->setCurrentIndex(m_day->findData(made.day()));
    form->addRow(QStringLiteral("每月还款日："), m_day);

    // The first repayment falls one month after the loan was made.
    m_start = new QDateEdit(made.addMonths(1), this);
    m_start->setObjectName(QStringLiteral("startDate"));
    m_start->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_start->setCalendarPopup(true);
    form->addRow(QStringLiteral("开始日期："), m_start);

    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("countBox"));
    m_count->setRange(1, 600);
    m_count->setValue(Months);
    m_count->setSuffix(QStringLiteral(" 期"));
    form->addRow(QStringLiteral("期　数："), m_count);

    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryBox"));
    for (const auto &[id, name] : categoriesOfClass(db, m_rule.entryClass))
        m_category->addItem(name, id);
    // The usual category is preselected only when one of exactly that name exists; otherwise the
    // first category stays current.
    const int usual
        = m_category->findText(borrowed ? QStringLiteral("房贷还款") : QStringLiteral("其他进账"));
    if (usual >= 0)
        m_category->setCurrentIndex(usual);
    form->addRow(QStringLiteral("记入分类："), m_category);

    m_confirm = new QCheckBox(QStringLiteral("提醒我确认"), this);
    m_confirm->setObjectName(QStringLiteral("confirmBox"));
    m_confirm->setChecked(true);
    form->addRow(QString(), m_confirm);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    auto *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    widgets::connectGuarded(ok, &QPushButton::clicked, this, m_messages, [this] { takeInput(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

Rule LoanPlanDialog::rule() const
{
    Rule rule = m_rule;
    // Text that does not parse gives a zero amount, which takeInput refuses before accepting.
    rule.amount = store::Money::parse(m_amount->text().trimmed()).value_or(store::Money());
    rule.day = m_day->currentData().toInt();
    rule.start = m_start->date();
    rule.count = m_count->value();
    // With no category the current data is invalid and toLongLong yields 0; takeInput keeps such a
    // dialog from being accepted.
    rule.categoryId = m_category->currentData().toLongLong();
    rule.confirm = m_confirm->isChecked();
    return rule;
}

void LoanPlanDialog::takeInput()
{
    const auto amount = store::Money::parse(m_amount->text().trimmed());
    // Unlike RuleDialog, this refuses negative amounts as well as zero.
    if (!amount || *amount <= store::Money()
        || amount->units() > store::Money::BoundYuan * store::Money::Scale) {
        m_messages.error(QStringLiteral("对不起，每月金额要大于零，也不能超过一万亿元"));
        m_amount->setFocus();
        return;
    }
    // An index below zero means the box is empty, because no category of this entry class exists.
    if (m_category->currentIndex() < 0) {
        m_messages.error(QStringLiteral("对不起，请先添加一个分类"));
        return;
    }
    accept();
}

} // namespace schedule
