/*
 * Lists due occurrences in a four-column table and books or skips the ticked ones against the
 * given connection. fill rebuilds the table from m_due, and tickedRows reads the check boxes in
 * the date column. bookTicked or skipTicked then write all ticked rows inside one
 * store::Transaction, and dropRows removes those rows from m_due and refills. Table row i matches
 * m_due[i], because the only change to m_due is followed by fill or by closing; the dialog accepts
 * once m_due is empty, while "稍后" rejects and leaves the rest.
 */
#include "confirm_dialog.h"

#include "store/transaction.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace schedule {
namespace {

enum Column { DateColumn, CategoryColumn, AmountColumn, NoteColumn };

} // namespace

ConfirmDialog::ConfirmDialog(store::Connection &db, std::vector<Occurrence> due,
                             widgets::MessageService &messages, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_due(std::move(due))
    , m_messages(messages)
    , m_table(new QTableWidget(this))
    , m_caption(new QLabel(this))
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    setWindowTitle(QStringLiteral("周期账目到期"));
    resize(560, 380);
    m_caption->setObjectName(QStringLiteral("captionLabel"));

    m_table->setObjectName(QStringLiteral("dueTable"));
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("分类"),
                                        QStringLiteral("金额"), QStringLiteral("备注")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(NoteColumn, QHeaderView::Stretch);
    // fill leaves only the amount cell editable, and these triggers let typing or a double click
    // start editing it.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    QPushButton *book = button("bookButton", QStringLiteral("记账"));
    QPushButton *skip = button("skipButton", QStringLiteral("跳过"));
    QPushButton *later = button("laterButton", QStringLiteral("稍后"));
    book->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    widgets::connectGuarded(book, &QPushButton::clicked, this, m_messages,
                            [this] { bookTicked(); });
    widgets::connectGuarded(skip, &QPushButton::clicked, this, m_messages,
                            [this] { skipTicked(); });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

void ConfirmDialog::fill()
{
    m_caption->setText(
        QStringLiteral("以下 %1 笔周期账目已到期，请确认（可修改金额，取消勾选的留待以后）：")
            .arg(m_due.size()));
    m_table->setRowCount(int(m_due.size()));
    for (int i = 0; i < int(m_due.size()); ++i) {
        const Occurrence &o = m_due[size_t(i)];
        auto *date = new QTableWidgetItem(o.date.toString(QStringLiteral("yyyy-MM-dd")));
        // There is no ItemIsEditable flag, so the date cell carries only the tick. Every row
        // starts ticked, also on a refill, so rows left after a partial book or skip are ticked
        // again.
        date->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        date->setCheckState(Qt::Checked);
        auto *category = new QTableWidgetItem(o.row.categoryName);
        category->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // This cell keeps the default flags, which makes it the one editable cell; bookTicked
        // parses its text instead of the rule's amount.
        auto *amount = new QTableWidgetItem(o.row.rule.amount.toPlainString());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *note = new QTableWidgetItem(o.row.rule.note);
        note->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(i, DateColumn, date);
        m_table->setItem(i, CategoryColumn, category);
        m_table->setItem(i, AmountColumn, amount);
        m_table->setItem(i, NoteColumn, note);
    }
    m_table->resizeColumnsToContents();
}

std::vector<int> ConfirmDialog::tickedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_table->rowCount(); ++i) {
        // Rows come out in ascending order, which dropRows relies on.
        if (m_table->item(i, DateColumn)->checkState() == Qt::Checked)
            rows.push_back(i);
    }
    return rows;
}

void ConfirmDialog::bookTicked()
{
    const std::vector<int> rows = tickedRows();
    if (rows.empty()) {
        m_messages.error(QStringLiteral("请勾选要记账的项目！"));
        return;
    }
    std::vector<store::Money> amounts;
    for (int row : rows) {
        // Every ticked amount is checked before anything is written, so one bad cell stops the
        // whole booking.
        const auto amount = store::Money::parse(m_table->item(row, AmountColumn)->text().trimmed());
        // Zero is refused but negative amounts pass, because the bound is compared on the absolute
        // number of units.
        if (!amount || *amount == store::Money()
            || std::abs(amount->units()) > store::Money::BoundYuan * store::Money::Scale) {
            m_messages.error(QStringLiteral("%1 的金额不对：不能为零，也不能超过一万亿元")
                                 .arg(m_table->item(row, DateColumn)->text()));
            // Puts the cursor on the offending amount so it can be corrected straight away.
            m_table->setCurrentCell(row, AmountColumn);
            return;
        }
        amounts.push_back(*amount);
    }
    // All ticked or none: a refusal leaves the list as it was.
    store::Transaction transaction(m_db);
    int booked = 0;
    // amounts[i] belongs to rows[i], both in the order of tickedRows. A row for which
    // bookOccurrence returns false is not counted in booked, but dropRows still takes it out of
    // the list.
    for (size_t i = 0; i < rows.size(); ++i)
        booked += bookOccurrence(m_db, m_due[size_t(rows[i])], amounts[i]) ? 1 : 0;
    transaction.commit();
    // The count adds up across several clicks; the watcher reads the total through booked() after
    // the dialog closes.
    m_booked += booked;
    dropRows(rows);
}

void ConfirmDialog::skipTicked()
{
    const std::vector<int> rows = tickedRows();
    if (rows.empty()) {
        m_messages.error(QStringLiteral("请勾选要跳过的项目！"));
        return;
    }
    store::Transaction transaction(m_db);
    // There is no amount check here, since a skip needs only the occurrence itself.
    for (int row : rows)
        skipOccurrence(m_db, m_due[size_t(row)]);
    transaction.commit();
    dropRows(rows);
}

void ConfirmDialog::dropRows(const std::vector<int> &rows)
{
    // Erasing from the highest index down keeps the lower indexes valid. For rows {1, 3}, erasing
    // 3 first leaves index 1 on the same occurrence, while erasing 1 first would move the old row
    // 3 to index 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_due.erase(m_due.begin() + *it);
    if (m_due.empty()) {
        // Nothing is left to ask about, so the dialog closes as accepted.
        accept();
        return;
    }
    fill();
}

} // namespace schedule
