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
#include "seven_day_chart.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/store_error.h"
#include "store/undo_log.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/formats.h"
#include "widgets/guard.h"
#include "widgets/lookup_combo.h"
#include "widgets/page_context.h"
#include "widgets/undo_actions.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace ledger {

using namespace Qt::StringLiterals;

void EntryPage::startNewEntry()
{
    m_mode = Mode::Add;
    m_draftSaved = {};
    m_amount->clear();
    m_note->clear();
    m_category->clear(); // runs the change handling, which opens the picker
    m_picker->hide();
}

void EntryPage::listAllCategories()
{
    m_picker->popUp();
    m_picker->list(statements::pickerAll(m_entryClass));
}

void EntryPage::listMatchingCategories()
{
    m_pickedCategory.reset(); // the text is no longer the picked name
    m_picker->popUp();
    m_picker->list(statements::pickerTyped(m_entryClass, m_category->text()));
}

void EntryPage::listCategoriesOfTop()
{
    const QVariant key = m_picker->tops()->keyValue();
    if (!key.isValid())
        return;
    m_picker->list(statements::pickerOfTop(m_entryClass, key.toLongLong()));
}

void EntryPage::takePickedCategory()
{
    // Whatever fails while a category is taken is dropped without a word.
    widgets::runSilently([this] {
        const auto row = m_picker->currentRow();
        if (!row)
            return;
        if (isExpenditure())
            refreshBudget(row->topId);
        m_category->setText(row->name);
        m_pickedCategory = row->id;
        m_picker->hide();
        focus(m_amount); // the amount comes next, selected: typing replaces it
        m_amount->selectAll();
    });
}

void EntryPage::refreshBudget(qint64 topId)
{
    m_panelTop = topId;
    showPanel([&] { return readPanel(m_db, budgetReading(topId, m_entryDate->date())); });
}

void EntryPage::refreshMonthPanel()
{
    showPanel([&] { return readPanel(m_db, monthReading(m_entryClass, m_entryDate->date())); });
}

// What the panel shows: the income page's two months, or the budget of the top
// category picked last (nothing before one is picked).
std::optional<PanelReading> EntryPage::panelReading() const
{
    if (!isExpenditure())
        return monthReading(m_entryClass, m_entryDate->date());
    if (m_panelTop)
        return budgetReading(*m_panelTop, m_entryDate->date());
    return std::nullopt;
}

// Whatever fails while the budget panel fills is dropped without a word.
void EntryPage::showPanel(const std::function<InfoValues()> &values)
{
    if (isExpenditure())
        widgets::runSilently([&] { m_info->display(values()); });
    else
        m_info->display(values());
}

void EntryPage::showChart()
{
    widgets::charts::setChart(m_chart, sevenDayChart(sevenDayBars(*m_chartQuery)));
}

// The panel and the seven-day chart follow every save and delete on the page.
void EntryPage::refreshFigures()
{
    if (const std::optional<PanelReading> panel = panelReading())
        showPanel([&] { return readPanel(m_db, *panel); });
    m_chartQuery->open(statements::sevenDays(m_entryClass));
    showChart();
}

// After a save, a delete or an undo the list, the panel and the chart are read at once:
// one round trip to a family server. Should that fail, each is read again as on its
// own, so that a failing list still stops with its message and a failing budget is
// still dropped.
void EntryPage::reloadListAndFigures()
{
    PanelQueries::Reads reads {{&m_list->query(), m_list->dayStatement(m_listDate->date())},
                               {m_chartQuery, statements::sevenDays(m_entryClass)}};
    std::optional<PanelQueries> panel;
    if (const std::optional<PanelReading> reading = panelReading())
        panel.emplace(m_db, *reading, reads);
    try {
        store::Query::openTogether(reads);
    } catch (const store::StoreError &) {
        loadDayList();
        refreshFigures();
        return;
    }
    m_list->formatGrid();
    if (panel)
        showPanel([&] { return panel->values(); });
    showChart();
}

void EntryPage::loadEntryForChange()
{
    const store::Query &q = m_list->query();
    if (q.currentRow() < 0)
        return;
    m_picker->hide();
    m_mode = Mode::Edit;
    selectEntry(q.fieldByName(u"编号"_s).asInteger());
    setDate(m_entryDate, q.fieldByName(u"时间"_s).asDate());
    // Read every value first: the category text reloads the picker, not the list.
    const QString category = q.fieldByName(u"项目"_s).asString();
    const QString member = q.fieldByName(u"收付款人"_s).asString();
    const QString account = q.fieldByName(u"账户"_s).asString();
    const QString amount = widgets::formats::general(q.fieldByName(u"金额"_s).asMoney());
    const QString note = q.fieldByName(u"备注"_s).asString();
    m_category->setText(category);
    m_member->selectRow(m_member->findText(member, Qt::MatchFixedString));
    m_account->selectRow(m_account->findText(account, Qt::MatchFixedString));
    m_amount->setText(amount);
    m_note->setText(note);
    m_picker->hide();
}

void EntryPage::focus(QWidget *control)
{
    if (control->isVisible())
        control->setFocus();
}

// What the editor holds, as 保存 and 设为周期 check it.
SaveInput EntryPage::editorInput() const
{
    SaveInput input;
    input.member = m_member->currentText();
    input.memberChosen = m_member->keyValue().isValid();
    input.category = m_category->text();
    input.amount = m_amount->text();
    input.account = m_account->currentText();
    input.accountChosen = m_account->keyValue().isValid();
    return input;
}

void EntryPage::saveEntry()
{
    const SaveInput input = editorInput();
    if (const auto refused = checkSave(input)) {
        m_messages.error(refused->message);
        switch (refused->focus) {
        case Focus::Member:
            focus(m_member);
            break;
        case Focus::Category:
            focus(m_category);
            break;
        case Focus::Amount:
            focus(m_amount);
            break;
        case Focus::Account:
            focus(m_account);
            break;
        }
        return;
    }

    const std::optional<qint64> category = categoryToSave(input.category);
    if (!category) {
        m_messages.error(messages::RetypeCategory);
        focus(m_category);
        return;
    }

    statements::EntryValues values;
    values.categoryId = *category;
    values.amount = *amountValue(input.amount);
    values.memberId = m_member->keyValue();
    values.note = m_note->text();
    values.accountId = m_account->keyValue();
    values.date = m_entryDate->date();
    store::UndoStep step(m_undo->log(),
                         entryCountLabel(m_mode == Mode::Add ? u"增加"_s : u"修改"_s, 1));
    if (m_mode == Mode::Add) {
        m_db.exec(statements::insertEntry(values, m_entryClass));
        if (m_draftSaved)
            std::exchange(m_draftSaved, {})();
    } else if (!m_selectedEntry
               || m_db.exec(statements::updateEntry(values, *m_selectedEntry)) == 0) {
        // The entry was deleted since it was loaded: nothing was saved, so no notice.
        m_messages.error(messages::EntryGone);
        return;
    }

    m_notice->show();
    m_notice->raise();
    m_noticeTimer->start();
    reloadListAndFigures();
    startNewEntry();
    focus(m_entryDate); // ready for the next entry, also after Ctrl+S
}

// The category an entry is booked to: the row taken from the picker, or else a
// second-level category of the page's class with exactly the typed name. A top
// category or another class's category is never taken, so every entry shows in a list.
std::optional<qint64> EntryPage::categoryToSave(const QString &typed)
{
    if (m_pickedCategory)
        return m_pickedCategory;
    store::Query lookup(m_db);
    lookup.open(statements::categoryOfClass(m_entryClass, typed));
    if (lookup.isEmpty())
        return std::nullopt;
    return lookup.fieldByName(u"id"_s).asInteger();
}

void EntryPage::selectEntry(std::optional<qint64> id)
{
    m_selectedEntry = id;
    m_selectedIdLabel->setText(id ? QString::number(*id) : u"0"_s);
}

void EntryPage::deleteSelectedEntry()
{
    if (!m_selectedEntry) {
        m_messages.error(messages::SelectFirst);
        return;
    }
    if (!m_messages.question(messages::ConfirmDelete))
        return;
    {
        store::UndoStep step(m_undo->log(), entryCountLabel(u"删除"_s, 1));
        m_db.exec(statements::deleteEntry(*m_selectedEntry));
    }
    reloadListAndFigures();
    selectEntry(std::nullopt);
    startNewEntry(); // the deleted entry is gone from the editor too
}

// The trash over the page; entries put back show in the list and figures at once.
void EntryPage::openTrash()
{
    if (m_shell.openTrash(this))
        reloadListAndFigures();
}

// Delete in the list: the current row is loaded as a click loads it, then deleted
// as by "删除", with the same question.
void EntryPage::deleteCurrentListEntry()
{
    if (m_list->query().currentRow() < 0) {
        m_messages.error(messages::SelectFirst);
        return;
    }
    loadEntryForChange();
    deleteSelectedEntry();
}

// Enter in the list takes its current row into the editor and the keyboard with it;
// Delete deletes the row.
bool EntryPage::handleListKey(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        widgets::runGuarded(m_messages, [this] {
            loadEntryForChange();
            focus(m_entryDate);
        });
        return true;
    case Qt::Key_Delete:
        widgets::runGuarded(m_messages, [this] { deleteCurrentListEntry(); });
        return true;
    default:
        return false;
    }
}

// What an undo of the page's step says: "删除 3 条支出".
QString EntryPage::entryCountLabel(const QString &action, int count) const
{
    return u"%1 %2 条%3"_s.arg(action).arg(count).arg(isExpenditure() ? u"支出"_s : u"收入"_s);
}

void EntryPage::hideNotice()
{
    m_notice->hide();
    m_noticeTimer->stop();
}

void EntryPage::followEntryDate()
{
    setDate(m_listDate, m_entryDate->date());
}

} // namespace ledger
