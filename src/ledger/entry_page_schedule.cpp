// Repeating entries from the editor: "设为周期" makes one of the entry being edited,
// "周期账目" lists them; and an entry filled in from elsewhere (a bill reminder).
// The dialogs belong to the frame's services, so no page folder includes another.
#include "amount_edit.h"
#include "amount_rules.h"
#include "category_picker.h"
#include "entry_page.h"
#include "store/clock.h"
#include "widgets/guard.h"
#include "widgets/lookup_combo.h"
#include "widgets/page_context.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace ledger {

using namespace Qt::StringLiterals;

void EntryPage::buildScheduleButtons(QWidget *band)
{
    m_repeatButton = new QPushButton(u"设为周期"_s, band);
    m_repeatButton->setObjectName(u"repeatButton"_s);
    m_repeatButton->setGeometry(266, 7, 76, 24);
    m_repeatButton->setToolTip(u"把正在编辑的这笔账设为按周期自动记账"_s);
    m_repeatListButton = new QPushButton(u"周期账目"_s, band);
    m_repeatListButton->setObjectName(u"repeatListButton"_s);
    m_repeatListButton->setGeometry(345, 7, 76, 24);
    widgets::connectGuarded(m_repeatButton, &QPushButton::clicked, this, m_messages,
                            [this] { makeRepeating(); });
    widgets::connectGuarded(m_repeatListButton, &QPushButton::clicked, this, m_messages,
                            [this] { m_shell.openRepeatingEntries(m_entryClass, this); });
}

// The entry must be one that "保存" would take; the same checks and messages.
void EntryPage::makeRepeating()
{
    const SaveInput input = editorInput();
    if (const auto refused = checkSave(input)) {
        m_messages.error(refused->message);
        return;
    }
    const std::optional<qint64> category = categoryToSave(input.category);
    if (!category) {
        m_messages.error(messages::RetypeCategory);
        return;
    }
    widgets::EntryDraft draft;
    draft.entryClass = m_entryClass;
    draft.categoryId = *category;
    draft.categoryName = input.category;
    draft.memberId = m_member->keyValue();
    draft.accountId = m_account->keyValue();
    draft.amount = amountValue(input.amount);
    draft.note = m_note->text();
    draft.date = m_entryDate->date();
    if (m_mode == Mode::Edit)
        draft.entryId = m_selectedEntry;
    m_picker->hide();
    if (!m_shell.makeRepeatingEntry(draft, this))
        return;
    // What fell due of it is booked: the list shows it, the editor starts afresh.
    reloadListAndFigures();
    startNewEntry();
}

void EntryPage::fillDraft(const widgets::EntryDraft &draft, std::function<void()> whenSaved)
{
    startNewEntry();
    if (draft.date.isValid())
        m_entryDate->setDate(draft.date);
    if (draft.memberId.isValid())
        m_member->setKeyValue(draft.memberId);
    if (draft.accountId.isValid())
        m_account->setKeyValue(draft.accountId);
    m_category->setText(draft.categoryName); // runs the picker as typing does
    m_picker->hide();
    m_pickedCategory = draft.categoryId;
    m_amount->setText(draft.amount ? draft.amount->toPlainString() : QString());
    m_note->setText(draft.note);
    m_draftSaved = std::move(whenSaved);
    m_amount->setFocus();
}

} // namespace ledger
