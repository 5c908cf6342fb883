#pragma once

#include "import_plan.h"

#include <QAbstractTableModel>

namespace billimport {

// The preview of a bill: one row per trade with its tick, what the bill says and
// what it is booked to. The tick, category, account and member columns are
// editable; the choices come from the books.
class ImportModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        Tick,
        Date,
        Kind,
        Amount,
        Counterparty,
        Goods,
        Method,
        Status,
        Category,
        Account,
        Member,
        Reason,
        ColumnCount
    };
    // The role under which the category, account and member columns give their id.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit ImportModel(QObject *parent = nullptr);

    void setRows(const BookContext *books, QVector<ImportRow> rows);
    const QVector<ImportRow> &rows() const { return m_rows; }
    // The choices of a row's choice column (category of its class, account, member).
    QVector<Choice> choices(int row, int column) const;
    // Sets a choice column of every ticked row that can take the choice (a category
    // only on rows of its class); returns how many rows took it.
    int setForTicked(int column, qint64 id);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString choiceText(int column, std::optional<store::EntryClass> entryClass,
                       std::optional<qint64> id) const;
    void fillSameCounterparty(int chosenRow);
    void fillSameMethod(int chosenRow);

    const BookContext *m_books = nullptr;
    QVector<ImportRow> m_rows;
};

} // namespace billimport
