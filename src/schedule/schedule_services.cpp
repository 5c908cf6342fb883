/*
 * Wires the page frame to the repeating-entry dialogs. Each function builds its dialog from the
 * page context and runs it through the given DialogRun; only an accepted dialog leads to a write
 * through addRule and a status line. makeRepeatingEntry starts from a monthly rule drawn from the
 * draft, ties it to the draft's entry when one was already saved, and books what has fallen due by
 * the context clock's today. createReminderStrip keeps the strip only when it has reminders to
 * show.
 */
#include "schedule_services.h"

#include "loan_plan_dialog.h"
#include "reminder_strip.h"
#include "rule_dialog.h"
#include "rules_dialog.h"
#include "schedule_book.h"
#include "store/clock.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"

namespace schedule {

bool runModal(QDialog &dialog)
{
    // Only Accepted counts, so cancelling or closing the window gives false.
    return dialog.exec() == QDialog::Accepted;
}

Rule ruleFromDraft(const widgets::EntryDraft &draft)
{
    Rule rule;
    rule.entryClass = draft.entryClass;
    // A draft without a category gets 0, and one without an amount gets a default Money.
    rule.categoryId = draft.categoryId.value_or(0);
    rule.memberId = draft.memberId;
    rule.accountId = draft.accountId;
    rule.amount = draft.amount.value_or(store::Money());
    rule.note = draft.note;
    // The month is filled in as well, although the unit is Month: a draft dated the 15th of March
    // gives day 15 and month 3.
    rule.unit = Unit::Month;
    rule.start = draft.date;
    rule.day = draft.date.day();
    rule.month = draft.date.month();
    return rule;
}

bool makeRepeatingEntry(const widgets::PageContext &context, const widgets::EntryDraft &draft,
                        QWidget *parent, const DialogRun &run)
{
    // The category's name travels with the rule so ruleSummary can word the dialog's caption.
    const RuleRow row {ruleFromDraft(draft), draft.categoryName};
    RuleDialog dialog(row.rule, ruleSummary(row), context.messages, parent);
    if (!run(dialog))
        return false;
    std::optional<BookedEntry> booked;
    // Only a draft that was already saved has an entry id; addRule is then told the date and id of
    // that entry.
    if (draft.entryId)
        booked = BookedEntry {draft.date, *draft.entryId};
    const Rule made = dialog.rule();
    const qint64 id = addRule(context.db, made, booked);
    // Occurrences due up to today are booked at once, and the status mentions their number only
    // when it is above zero.
    const int count = bookDueOf(context.db, id, context.clock.today());
    QString status = QStringLiteral("已设为周期账目：") + frequencyText(made);
    if (count > 0)
        status += QStringLiteral("，已记入到期的 %1 笔").arg(count);
    context.shell.showStatus(status);
    return true;
}

void openRepeatingEntries(const widgets::PageContext &context, store::EntryClass entryClass,
                          QWidget *parent, const DialogRun &run)
{
    RulesDialog dialog(context.db, entryClass, context.messages, context.clock, parent);
    run(dialog);
}

QWidget *createReminderStrip(const widgets::PageContext &context, QWidget *parent)
{
    auto *strip
        = new ReminderStrip(context.db, context.clock, context.messages, context.shell, parent);
    // With nothing due, the strip is deleted at once (which also takes it off the parent) and the
    // caller gets nullptr.
    if (strip->reminders().empty()) {
        delete strip;
        return nullptr;
    }
    return strip;
}

bool planLoanRepayments(const widgets::PageContext &context, const widgets::LoanPlan &plan,
                        QWidget *parent, const DialogRun &run)
{
    LoanPlanDialog dialog(context.db, plan, context.shell.memberId(), context.messages, parent);
    if (!run(dialog))
        return false;
    const Rule rule = dialog.rule();
    // Unlike makeRepeatingEntry, nothing is booked here straight away, and no existing entry is
    // linked.
    addRule(context.db, rule);
    context.shell.showStatus(QStringLiteral("已定还款计划：") + frequencyText(rule));
    return true;
}

} // namespace schedule
