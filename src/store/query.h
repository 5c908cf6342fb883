#pragma once

#include "connection.h"
#include "money.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace store {

class Query;

// What a result column is, as far as the store can tell.
enum class FieldKind { Integer, Number, Money, Text, Date, Unknown, Calculated, Lookup };

struct FieldInfo
{
    QString name;       // the result column's name (the alias where there is one)
    QString baseTable;  // where a plain column comes from; empty for expressions
    QString baseColumn; // the column written back when the row is saved
    FieldKind kind = FieldKind::Unknown;
};

// A field of the current row, by name or position, read in the form the caller wants.
class Field
{
public:
    Field(const Query &query, int column) : m_query(&query), m_column(column) { }
    const QString &name() const;
    QVariant value() const; // NULL as an invalid QVariant; "" stays a non-null empty text
    bool isNull() const;
    QString asString() const; // NULL as ""; dates yyyy-MM-dd; numbers plain
    double asFloat() const;
    qint64 asInteger() const;
    Money asMoney() const; // NULL as 0
    QDate asDate() const;
    int index() const { return m_column; }

private:
    const Query *m_query;
    int m_column;
};

// A client-side result set on the shared connection, with the behaviour of the
// datasets the pages rely on: parameters, exact record count, a current row with
// an after-scroll notification, edits held in a batch until UpdateBatch (or written
// at once in immediate mode), calculated and lookup fields.
//
// Rows are numbered 0 .. recordCount()-1 in display order; deleted rows leave the
// list at once and are remembered until the batch is sent or cancelled.
class Query : public QObject
{
    Q_OBJECT
public:
    enum class UpdateMode { Batch, Immediate };

    explicit Query(Connection &connection, QObject *parent = nullptr);
    ~Query() override;

    // -- statement ---------------------------------------------------------
    void setSql(const QString &statement); // closes the query; parameters kept
    // Takes the statement's text, values and tuned form (without opening); closes the query.
    void prepare(const Statement &statement);
    void open(const Statement &statement); // prepare, then open
    const QString &sql() const { return m_sql; }
    void setParameter(const QString &name, const QVariant &value);
    const Params &parameters() const { return m_params; }
    void open(); // runs the statement and holds every row; pending changes are dropped
    // Opens each query on its statement, as open(statement) one after the other would;
    // a server book reads them all in one round trip. The queries share one connection.
    static void openTogether(const std::vector<std::pair<Query *, Statement>> &queries);
    void close(); // drops the rows
    bool isOpen() const { return m_open; }
    int execSql(); // runs a statement that returns no rows; rows changed
    Connection &connection() const { return m_connection; }

    // -- long read lists (off by default) -----------------------------------------
    // With a window set, open() reads that many rows and keeps the rest for later: on
    // fetchMore(), in short slices while the event loop is idle, and all at once before
    // anything that needs every row (recordCount, last, locate, any edit). Should the
    // file change meanwhile, the list is read again whole, so old and new rows never
    // mix. A server book reads every row at once.
    void setReadWindow(int rows) { m_window = std::max(0, rows); }
    int readWindow() const { return m_window; }
    bool canFetchMore() const { return m_pending != nullptr; }
    void fetchMore(int rows); // reads up to `rows` further rows
    void fetchAll();
    int loadedCount() const { return int(m_rows.size()); } // rows read so far

    // -- rows and navigation ---------------------------------------------
    int recordCount() const; // exact: reads any rows still to come
    bool isEmpty() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_current; } // -1 when there are no rows
    void setCurrentRow(int row);                 // clamps; emits afterScroll on a move
    void first();
    void last();
    void next(); // past the last row sets eof()
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Finds the first row whose field equals the value (text compares without case).
    bool locate(const QString &field, const QVariant &value);

    // -- fields ------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const FieldInfo &fieldInfo(int column) const { return m_fields.at(column); }
    int fieldIndex(const QString &name) const; // -1 when there is no such field
    Field field(int column) const;
    Field fieldByName(const QString &name) const; // throws StoreError when missing
    QVariant value(int row, int column) const;

    // -- editing -------------------------------------------------------------
    void setUpdateMode(UpdateMode mode) { m_mode = mode; }
    UpdateMode updateMode() const { return m_mode; }
    // Changes a value of a row. For a lookup field the shown value is looked up
    // in its source and the key field is set. Immediate mode writes existing rows at once.
    void setValue(int row, int column, const QVariant &value);
    void setFieldValue(const QString &field, const QVariant &value); // on the current row
    int append(); // a new empty row at the end, made current; its index
    // Writes an appended row in immediate mode; nothing to do in batch mode.
    void post();
    void deleteRow(int row);
    void deleteCurrent() { deleteRow(m_current); }
    bool hasPendingChanges() const;
    bool isRowModified(int row) const;
    // Sends every pending change in one transaction (or a savepoint inside the caller's),
    // deletes first, then edits, then appends; new ids are read back. On failure the
    // file is as it was, the pending changes stay and the error is thrown.
    void updateBatch();
    void cancelBatch(); // throws away every pending change

    // -- calculated and lookup fields -----------------------------------------
    using Calculation = std::function<QVariant(const Query &query, int row)>;
    void addCalculatedField(const QString &name, Calculation calculation);
    // Shows resultField of the row of `source` whose keyField equals this query's `keyOf`.
    void addLookupField(const QString &name, const QString &keyOf, const Query *source,
                        const QString &sourceKey, const QString &sourceResult);

Q_SIGNALS:
    void aboutToReset();
    void resetDone(); // opened, closed, cancelled: the rows are new
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void valueChanged(int row, int column);
    void afterScroll(); // the current row changed (also after open)
    // Reading the rest of a windowed list in idle time failed; the query was closed.
    void readFailed(const QString &message);

private:
    struct Row
    {
        QVector<QVariant> values;
        QVector<QVariant> original;
        enum class State { Unchanged, Modified, Inserted } state = State::Unchanged;
    };
    struct Lookup
    {
        const Query *source = nullptr;
        QString sourceKey;
        QString sourceResult;
    };
    struct Extra
    {
        Calculation calculation;
        std::optional<Lookup> lookup;
    };

    struct Pending;
    int physicalCount() const { return m_physicalCount; }
    void dropPending();
    void readMore(int rows);
    void ensureRow(int row);
    void readWholeAgain();
    // Steps up to `limit` rows (every row when negative) into `rows`; false once done.
    static bool stepRows(Pending &pending, int columns, int limit, QVector<Row> &rows);
    void resetRows(QVector<Row> rows, bool announce = true);
    // Takes the fields and rows of a statement that has run (the first `window` rows
    // when windowed, else all of them).
    void openOn(std::unique_ptr<Pending> pending, bool windowed);
    void moveTo(int row, bool forceSignal);
    QString writableTable() const;
    int keyColumn(const QString &table) const;
    void writeInsert(const QString &table, Row &row);
    // Reads into an inserted row what the book put in `columns` (left to their defaults).
    void readDefaults(const QString &table, Row &row, const QVector<int> &columns);
    void writeUpdate(const QString &table, const Row &row);
    void writeDelete(const QString &table, const Row &row);
    void applyWrittenRow(Row &row);

    Connection &m_connection;
    QString m_sql;
    Params m_params;
    QString m_native; // the statement's tuned engine form, if it has one
    bool m_open = false;
    UpdateMode m_mode = UpdateMode::Batch;
    QVector<FieldInfo> m_fields;
    QVector<Extra> m_extras; // one per calculated or lookup field, after the physical ones
    int m_physicalCount = 0;
    QVector<Row> m_rows;
    QVector<Row> m_deleted;
    QVector<Row> m_saved; // the rows as the file holds them, for CancelBatch
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_window = 0;
    std::unique_ptr<Pending> m_pending; // the statement still stepping, in windowed mode
    QTimer m_idleReader;
};

} // namespace store
