/*
 * Lists the stored rules of one entry class in a read-only table and lets the user change, pause
 * or resume, or delete the selected one. Each action reads its row from m_rows, writes through the
 * schedule_book functions, then calls reload, which reads the rules again and rebuilds every cell,
 * so the table holds no edits of its own. The change form comes from m_askChange, which the
 * constructor sets to a modal RuleDialog and setChangeAsker can replace.
 */
#include "rules_dialog.h"

#include "rule_dialog.h"
#include "store/clock.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace schedule {

// Builds the label for the change dialog and the delete question: the class word, the category
// name and the plain amount, then the note in full-width brackets when there is one.
QString ruleSummary(const RuleRow &row)
{
    const Rule &r = row.rule;
    QString text = (r.entryClass == store::EntryClass::Income ? QStringLiteral("收入 ")
                                                              : QStringLiteral("支出 "))
        + row.categoryName + QLatin1Char(' ') + r.amount.toPlainString();
    if (!r.note.isEmpty())
        text += QStringLiteral("（%1）").arg(r.note);
    return text;
}

RulesDialog::RulesDialog(store::Connection &db, store::EntryClass entryClass,
                         widgets::MessageService &messages, const store::Clock &clock,
                         QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_entryClass(entryClass)
    , m_messages(messages)
    , m_clock(clock)
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("RulesDialog"));
    setWindowTitle(QStringLiteral("周期账目"));
    resize(680, 360);
    // The default asker shows a modal RuleDialog over `over`, seeded with the row's rule; a cancel
    // gives no rule, so changeSelected writes nothing.
    m_askChange = [this](const RuleRow &row, QWidget *over) -> std::optional<Rule> {
        RuleDialog dialog(row.rule, ruleSummary(row), m_messages, over);
        dialog.setWindowTitle(QStringLiteral("修改周期账目"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.rule();
    };

    m_table->setObjectName(QStringLiteral("rulesTable"));
    m_table->setColumnCount(6);
    m_table->setHorizontalHeaderLabels({QStringLiteral("分类"), QStringLiteral("金额"),
                                        QStringLiteral("备注"), QStringLiteral("频率"),
                                        QStringLiteral("下次日期"), QStringLiteral("状态")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m_change = button("changeButton", QStringLiteral("修改"));
    m_pause = button("pauseButton", QStringLiteral("暂停"));
    m_delete = button("deleteButton", QStringLiteral("删除"));
    buttons->addStretch();
    QPushButton *close = button("closeButton", QStringLiteral("关闭"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    widgets::connectGuarded(m_change, &QPushButton::clicked, this, m_messages,
                            [this] { changeSelected(); });
    widgets::connectGuarded(m_pause, &QPushButton::clicked, this, m_messages,
                            [this] { pauseSelected(); });
    widgets::connectGuarded(m_delete, &QPushButton::clicked, this, m_messages,
                            [this] { deleteSelected(); });
    // A double-click takes the same path as the 修改 button.
    widgets::connectGuarded(m_table, &QTableWidget::itemDoubleClicked, this, m_messages,
                            [this] { changeSelected(); });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { showSelection(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    widgets::runGuarded(m_messages, [this] { reload(); });
}

void RulesDialog::reload()
{
    // The current row is kept by position, not by rule id, so after a delete the selection falls
    // on the row that moved into that place.
    const int keep = m_table->currentRow();
    m_rows = rulesOfClass(m_db, m_entryClass);
    m_table->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Rule &r = m_rows[size_t(i)].rule;
        const QDate next = nextDate(r);
        // 已结束 (no next date) replaces the paused or running word; the suffix then marks a reminder
        // or, failing that, a rule asking for confirmation, never both.
        QString state = r.paused ? QStringLiteral("已暂停") : QStringLiteral("进行中");
        if (!next.isValid())
            state = QStringLiteral("已结束");
        if (r.remindOnly)
            state += QStringLiteral("（只提醒）");
        else if (r.confirm)
            state += QStringLiteral("（需确认）");
        const QStringList cells {m_rows[size_t(i)].categoryName,
                                 r.amount.toFixed(2),
                                 r.note,
                                 frequencyText(r),
                                 next.isValid() ? next.toString(QStringLiteral("yyyy-MM-dd"))
                                                : QStringLiteral("—"),
                                 state};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(i, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    // Clamping keeps the old position inside the new list: a kept row 4 with three rows left
    // selects row 2, and a kept -1 (nothing current) selects row 0.
    if (!m_rows.empty())
        selectRow(std::clamp(keep, 0, int(m_rows.size()) - 1));
    // Runs even on an empty list, so the three buttons turn off once the last rule is gone.
    showSelection();
}

void RulesDialog::selectRow(int row)
{
    m_table->selectRow(row);
    m_table->setCurrentCell(row, 0);
}

void RulesDialog::showSelection()
{
    const auto row = selected();
    m_change->setEnabled(row.has_value());
    m_pause->setEnabled(row.has_value());
    m_delete->setEnabled(row.has_value());
    m_pause->setText(row && row->rule.paused ? QStringLiteral("恢复") : QStringLiteral("暂停"));
}

std::optional<RuleRow> RulesDialog::selected() const
{
    const int row = m_table->currentRow();
    // A current row with no selected items counts as no selection; the row is returned by value,
    // so it outlives the reload that ends each action.
    if (row < 0 || row >= int(m_rows.size()) || m_table->selectedItems().isEmpty())
        return std::nullopt;
    return m_rows[size_t(row)];
}

void RulesDialog::changeSelected()
{
    const auto row = selected();
    if (!row)
        return;
    const std::optional<Rule> changed = m_askChange(*row, this);
    if (!changed)
        return;
    // changeRule recomputes the rule's progress from its record, so the reload shows the new next
    // date.
    changeRule(m_db, *changed);
    reload();
}

void RulesDialog::pauseSelected()
{
    const auto row = selected();
    if (!row)
        return;
    // Flips the stored flag; the clock's today is passed so a resume lets go of what fell due
    // while paused.
    setPaused(m_db, row->rule.id, !row->rule.paused, m_clock.today());
    reload();
}

void RulesDialog::deleteSelected()
{
    const auto row = selected();
    if (!row)
        return;
    // Nothing is deleted unless the question is answered yes.
    if (!m_messages.question(
            QStringLiteral("确定要删除周期账目“%1”吗？已记的账不受影响。").arg(ruleSummary(*row))))
        return;
    deleteRule(m_db, row->rule.id);
    reload();
}

} // namespace schedule
