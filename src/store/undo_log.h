#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace store {

class Connection;

// What an undo or a redo came to.
struct UndoOutcome
{
    enum class Result {
        Done,     // the step was taken back (or made again)
        Nothing,  // the page has no step to take back (or to make again)
        Conflict, // a row the step touched changed since; nothing was written and the
                  // step is dropped from the log
    };
    Result result = Result::Nothing;
    QString label; // the step's own words, e.g. "删除 3 条支出"
};

// The changes one page made to the book through this program's connection, step by
// step, so that the page can take the last step back and make it again.
//
// The log lives in the connection's temporary schema: on the file, temporary triggers
// on the book's tables copy the old and new image of each row that a statement
// inserts, updates or deletes while a step is open; on a server book the book's own
// triggers do so only for the session that has a step open. Nothing is stored in the
// book, and changes by other programs or members are never logged. Steps are kept per
// page (at most MaxSteps); the log of a page goes with its UndoLog, and a server
// session that had to connect again starts with an empty log.
//
// Undo puts every row the step touched back as the step found it, in one
// transaction, after checking that each still holds what the step left; redo does
// the opposite. Kept sums follow through their own triggers: only the book's own
// tables are logged and written back.
class UndoLog
{
public:
    static constexpr int MaxSteps = 50;

    // page names the log's owner ("Tf_zhichu"); two logs of one name share steps.
    UndoLog(Connection &connection, const QString &page);
    ~UndoLog(); // forgets the page's steps
    UndoLog(const UndoLog &) = delete;
    UndoLog &operator=(const UndoLog &) = delete;

    Connection &connection() const { return m_connection; }
    const QString &page() const { return m_page; }

    // The label of the step that undo (redo) would take; none when there is none.
    std::optional<QString> undoLabel() const { return nextLabel(true); }
    std::optional<QString> redoLabel() const { return nextLabel(false); }
    bool canUndo() const { return undoLabel().has_value(); }
    bool canRedo() const { return redoLabel().has_value(); }

    UndoOutcome undo();
    UndoOutcome redo();
    void clear();

private:
    std::optional<QString> nextLabel(bool back) const;
    UndoOutcome replay(bool back);

    Connection &m_connection;
    std::weak_ptr<const void> m_connectionAlive;
    QString m_page;
};

// One step of a page: the rows the statements change while it lives. Open it around
// what one user action writes (before or inside its transaction); a step that wrote
// nothing leaves no trace, and one rolled back with its transaction neither. A step
// opened while another is open is part of that one.
class UndoStep
{
public:
    UndoStep(UndoLog &log, const QString &label);
    ~UndoStep();
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

    // Labels that are known only when the work is done ("删除 3 条支出").
    void setLabel(const QString &label);

private:
    UndoLog &m_log;
    QString m_label;
    qint64 m_id = 0; // 0 when part of an outer step
};

} // namespace store
