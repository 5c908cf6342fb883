// The editor's handlers: add and edit modes, the category picker, saving,
// deleting and the saved notice.
#include "amount_edit.h"
#include "amount_rules.h"
#include "calculator_box.h"
#include "category_picker.h"
#include "entry_list.h"
#include "entry_page.h"
#include "info_panel.h"
#include "ledger_statements.h"
#include "store/clock.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/formats.h"
#include "widgets/guard.h"
#include "widgets/lookup_combo.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace ledger {

using namespace Qt::StringLiterals;

void EntryPage::Button1Click()
{
    m_mode = u"add"_s;
    Edit1->clear();
    Edit2->clear();
    Edit3->clear(); // runs the change handling, which opens the picker
    GroupBox5->hide();
}

void EntryPage::Edit3Click()
{
    GroupBox5->popUp();
    GroupBox5->list(statements::pickerAll(m_class));
}

void EntryPage::Edit3Change()
{
    GroupBox5->popUp();
    GroupBox5->list(statements::pickerTyped(m_class, Edit3->text()));
}

void EntryPage::DBLookupComboboxEh3Change()
{
    const QVariant key = GroupBox5->tops()->keyValue();
    if (!key.isValid())
        return;
    GroupBox5->list(statements::pickerOfTop(m_class, key.toLongLong()));
}

void EntryPage::DBGridEh2CellClick()
{
    // Whatever fails while a category is taken is dropped without a word.
    widgets::runSilently([this] {
        const store::Query &q = GroupBox5->listQuery();
        if (q.currentRow() < 0)
            return;
        const QString name = q.fieldByName(u"项目"_s).asString();
        if (isExpenditure())
            refreshBudget(q.fieldByName(u"f_id"_s).asInteger());
        Edit3->setText(name);
        GroupBox5->hide();
    });
}

void EntryPage::refreshBudget(qint64 topId)
{
    widgets::runSilently(
        [&] { GroupBox3->display(budgetValues(m_db, topId, DateTimePicker2->date())); });
}

void EntryPage::refreshMonthPanel()
{
    GroupBox3->display(monthValues(m_db, m_class, DateTimePicker2->date()));
}

void EntryPage::DBGridEh1CellClick()
{
    const store::Query &q = m_list->query();
    if (q.currentRow() < 0)
        return;
    GroupBox5->hide();
    m_mode = u"edit"_s;
    editid->setText(q.fieldByName(u"编号"_s).asString());
    setDate(DateTimePicker2, q.fieldByName(u"时间"_s).asDate());
    // Read every value first: the category text reloads the picker, not the list.
    const QString category = q.fieldByName(u"项目"_s).asString();
    const QString member = q.fieldByName(u"收付款人"_s).asString();
    const QString account = q.fieldByName(u"账户"_s).asString();
    const QString amount = widgets::formats::general(q.fieldByName(u"金额"_s).asMoney());
    const QString note = q.fieldByName(u"备注"_s).asString();
    Edit3->setText(category);
    DBLookupComboboxEh1->selectRow(DBLookupComboboxEh1->findText(member, Qt::MatchFixedString));
    DBLookupComboboxEh2->selectRow(DBLookupComboboxEh2->findText(account, Qt::MatchFixedString));
    Edit1->setText(amount);
    Edit2->setText(note);
    GroupBox5->hide();
}

void EntryPage::focus(QWidget *control)
{
    if (control->isVisible())
        control->setFocus();
}

void EntryPage::Button3Click()
{
    SaveInput input;
    input.member = DBLookupComboboxEh1->currentText();
    input.memberChosen = DBLookupComboboxEh1->keyValue().isValid();
    input.category = Edit3->text();
    input.amount = Edit1->text();
    input.account = DBLookupComboboxEh2->currentText();
    input.accountChosen = DBLookupComboboxEh2->keyValue().isValid();
    if (const auto refused = checkSave(input)) {
        m_messages.error(refused->message);
        switch (refused->focus) {
        case Focus::Member:
            focus(DBLookupComboboxEh1);
            break;
        case Focus::Category:
            focus(Edit3);
            break;
        case Focus::Amount:
            focus(Edit1);
            break;
        case Focus::Account:
            focus(DBLookupComboboxEh2);
            break;
        }
        return;
    }

    store::Query lookup(m_db);
    statements::openOn(lookup, statements::categoryIdByName(m_class, input.category));
    if (lookup.isEmpty()) {
        m_messages.error(messages::RetypeCategory);
        focus(Edit3);
        return;
    }

    statements::EntryValues values;
    values.categoryId = lookup.fieldByName(u"id"_s).asInteger();
    values.amount = *amountValue(input.amount);
    values.memberId = DBLookupComboboxEh1->keyValue();
    values.note = Edit2->text();
    values.accountId = DBLookupComboboxEh2->keyValue();
    values.date = DateTimePicker2->date();
    if (m_mode == u"add") {
        statements::run(m_db, statements::insertEntry(values, m_class));
    } else if (statements::run(m_db, statements::updateEntry(values, editid->text().toLongLong()))
               == 0) {
        // The entry was deleted since it was loaded: nothing was saved, so no notice.
        m_messages.error(messages::EntryGone);
        return;
    }

    GroupBox7->show();
    GroupBox7->raise();
    Timer1->start();
    LoadDayList();
    Button1Click();
}

void EntryPage::Button2Click()
{
    if (editid->text() == u"0") {
        m_messages.error(messages::SelectFirst);
        return;
    }
    if (!m_messages.question(messages::ConfirmDelete))
        return;
    statements::run(m_db, statements::deleteEntry(editid->text().toLongLong()));
    LoadDayList();
    editid->setText(u"0"_s);
}

void EntryPage::hideNotice()
{
    GroupBox7->hide();
    Timer1->stop();
}

void EntryPage::DateTimePicker2Change()
{
    setDate(DateTimePicker1, DateTimePicker2->date());
}

} // namespace ledger
