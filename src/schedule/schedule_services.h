#pragma once

#include "schedule_rule.h"

#include <functional>

class QDialog;
class QWidget;

namespace widgets {
struct EntryDraft;
struct LoanPlan;
struct PageContext;
} // namespace widgets

namespace schedule {

// What the frame does for the pages about repeating entries; each runs its dialog
// through `run` (modal unless a test hands in another), which says whether it was
// accepted.
using DialogRun = std::function<bool(QDialog &dialog)>;
bool runModal(QDialog &dialog);

// The rule a draft starts as: every month on the draft's day, from its date.
Rule ruleFromDraft(const widgets::EntryDraft &draft);

// "设为周期": asks when the draft repeats, stores the rule and books what has fallen
// due of it up to today. True when a rule was made.
bool makeRepeatingEntry(const widgets::PageContext &context, const widgets::EntryDraft &draft,
                        QWidget *parent, const DialogRun &run = runModal);
// "周期账目" of a class.
void openRepeatingEntries(const widgets::PageContext &context, store::EntryClass entryClass,
                          QWidget *parent, const DialogRun &run = runModal);
// The desktop's strip of due reminders; nullptr when none is due.
QWidget *createReminderStrip(const widgets::PageContext &context, QWidget *parent);
// A loan's repayment plan becomes a repeating entry tied to the loan. True when made.
bool planLoanRepayments(const widgets::PageContext &context, const widgets::LoanPlan &plan,
                        QWidget *parent, const DialogRun &run = runModal);

} // namespace schedule
