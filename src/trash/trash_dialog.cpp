/*
 * Shows the trash's batches in a four-column table and lets the user restore one, purge one, or
 * empty the trash. Each action calls a trash store function with the page's connection, then
 * reload() rebuilds m_batches and the table together, so row i of the table always describes
 * m_batches[i]. updateButtons() runs after every reload and every selection change, which keeps
 * the buttons in step with what chosen() finds.
 */
#include "trash_dialog.h"

#include "widgets/formats.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace trash {

using namespace Qt::StringLiterals;

namespace {

QPushButton *button(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // Not auto-default, so pressing Enter in the dialog does not click whichever of these buttons
    // has focus, such as 彻底删除.
    b->setAutoDefault(false);
    return b;
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    // Vertical centring is added to whatever horizontal alignment the caller asks for.
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

TrashDialog::TrashDialog(const widgets::PageContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"TrashDialog"_s);
    setWindowTitle(u"回收站"_s);
    resize(640, 400);

    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(u"TrashList"_s);
    m_list->setHorizontalHeaderLabels({u"删除时间"_s, u"成员"_s, u"内容"_s, u"金额"_s});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    m_restoreButton = button(u"TrashRestore"_s, u"恢复"_s, this);
    m_purgeButton = button(u"TrashPurge"_s, u"彻底删除"_s, this);
    m_emptyButton = button(u"TrashEmpty"_s, u"清空回收站"_s, this);
    QPushButton *close = button(u"TrashClose"_s, u"关闭"_s, this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_purgeButton);
    buttons->addWidget(m_emptyButton);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(m_restoreButton, &QPushButton::clicked, this, messages,
                            [this] { restoreChosen(); });
    widgets::connectGuarded(m_purgeButton, &QPushButton::clicked, this, messages,
                            [this] { purgeChosen(); });
    widgets::connectGuarded(m_emptyButton, &QPushButton::clicked, this, messages,
                            [this] { purgeEverything(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });

    widgets::runGuarded(messages, [this] { reload(); });
    updateButtons();
}

TrashDialog::~TrashDialog() = default;

void TrashDialog::reload()
{
    // The old list and rows are cleared before batches() is called. If it throws, the table is
    // left empty rather than showing rows that no longer match m_batches.
    m_batches.clear();
    m_list->setRowCount(0);
    m_batches = batches(m_context.db);
    m_list->setRowCount(int(m_batches.size()));
    for (int row = 0; row < m_batches.size(); ++row) {
        const Batch &b = m_batches[row];
        m_list->setItem(row, 0, cell(b.when.toString(u"yyyy-MM-dd hh:mm"_s)));
        m_list->setItem(row, 1, cell(b.member));
        m_list->setItem(row, 2, cell(b.what));
        m_list->setItem(
            row, 3,
            cell(b.amount ? widgets::formats::money(*b.amount) : QString(), Qt::AlignRight));
    }
    m_list->resizeColumnToContents(0);
    // The newest batch is selected so that restore and purge are ready at once. On an empty trash
    // nothing is selected and both buttons stay disabled.
    if (!m_batches.isEmpty())
        m_list->selectRow(0);
    updateButtons();
}

std::optional<Batch> TrashDialog::chosen() const
{
    const int row = m_list->currentRow();
    // currentRow() can stay set after the selection is cleared, so a selection is also required.
    // Rows out of range give none.
    if (row < 0 || row >= m_batches.size() || !m_list->selectionModel()->hasSelection())
        return std::nullopt;
    return m_batches[row];
}

void TrashDialog::updateButtons()
{
    const bool any = chosen().has_value();
    m_restoreButton->setEnabled(any);
    m_purgeButton->setEnabled(any);
    // Emptying needs only a non-empty list, not a chosen row.
    m_emptyButton->setEnabled(!m_batches.isEmpty());
}

void TrashDialog::restoreChosen()
{
    const std::optional<Batch> batch = chosen();
    if (!batch)
        return;
    try {
        restore(m_context.db, batch->id);
    } catch (const RestoreRefused &refused) {
        m_context.messages.error(refused.message());
        reload();
        return;
    }
    // Only a restore that went through sets this flag, so the opening page reads its rows again
    // only when something came back.
    m_restoredAny = true;
    reload();
    // batch is a copy taken before reload(), so its text is still at hand after the list is
    // rebuilt.
    m_context.shell.showStatus(u"已恢复：%1"_s.arg(batch->what));
}

void TrashDialog::purgeChosen()
{
    const std::optional<Batch> batch = chosen();
    if (!batch)
        return;
    if (!m_context.messages.warningQuestion(
            u"彻底删除“%1”后将无法恢复，确定要删除吗？"_s.arg(batch->what)))
        return;
    purge(m_context.db, batch->id);
    reload();
}

void TrashDialog::purgeEverything()
{
    if (m_batches.isEmpty())
        return;
    if (!m_context.messages.warningQuestion(
            u"清空回收站后，其中的 %1 项都将无法恢复，确定要清空吗？"_s.arg(m_batches.size())))
        return;
    purgeAll(m_context.db);
    reload();
}

} // namespace trash
