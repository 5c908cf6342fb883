#pragma once

#include "schedule_book.h"

#include <QDialog>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace store {
class Clock;
class Connection;
} // namespace store
namespace widgets {
class MessageService;
}

namespace schedule {

// "周期账目": the rules of one class with their next dates; change, pause or resume,
// delete. Object names: rulesTable, changeButton (修改), pauseButton (暂停 / 恢复),
// deleteButton (删除), closeButton (关闭).
class RulesDialog final : public QDialog
{
    Q_OBJECT
public:
    RulesDialog(store::Connection &db, store::EntryClass entryClass,
                widgets::MessageService &messages, const store::Clock &clock,
                QWidget *parent = nullptr);

    // How a change is asked for; the rule dialog run modally unless a test hands in
    // another. Returns the changed rule, or nothing when the user cancels.
    using ChangeAsker = std::function<std::optional<Rule>(const RuleRow &row, QWidget *parent)>;
    void setChangeAsker(ChangeAsker asker) { m_askChange = std::move(asker); }

    const std::vector<RuleRow> &rows() const { return m_rows; }
    void selectRow(int row);

private:
    void reload();
    void showSelection();
    std::optional<RuleRow> selected() const;
    void changeSelected();
    void pauseSelected();
    void deleteSelected();

    store::Connection &m_db;
    const store::EntryClass m_entryClass;
    widgets::MessageService &m_messages;
    const store::Clock &m_clock;
    ChangeAsker m_askChange;
    std::vector<RuleRow> m_rows;
    QTableWidget *m_table;
    QPushButton *m_change;
    QPushButton *m_pause;
    QPushButton *m_delete;
};

// "支出 房租 3000" for the dialogs.
QString ruleSummary(const RuleRow &row);

} // namespace schedule
