#pragma once

#include "footer_sums.h"
#include "grid_columns.h"
#include "store/query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <optional>

namespace widgets {

class MessageService;

// A table model over a store query: one column per field in query order, one row
// per row of the result. Edits go through the query, so they follow its batch or
// immediate mode. Footer sums are exact (store::Money) and ignore empty cells.
class QueryModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the field value as the query holds it
        FieldKindRole,                // int(store::FieldKind)
    };

    QueryModel(store::Query &query, MessageService &messages, QObject *parent = nullptr);

    store::Query &query() const { return *m_query; }

    // Settings by field name (case-insensitive), created on first use.
    ColumnSettings &settings(const QString &field);
    const ColumnSettings &settings(int column) const;
    int columnOf(const QString &field) const { return m_query ? m_query->fieldIndex(field) : -1; }
    // Every column's settings, to carry them over to the model of another query.
    const QHash<QString, ColumnSettings> &allSettings() const { return m_settings; }
    void setAllSettings(const QHash<QString, ColumnSettings> &settings) { m_settings = settings; }

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // A lookup field added to the query: shows sourceResult of the row of `source`
    // whose sourceKey equals keyField; editing picks a name and sets keyField.
    void addLookupField(const QString &name, const QString &keyField, const store::Query *source,
                        const QString &sourceKey, const QString &sourceResult);

    QString displayText(int row, int column) const;
    QString footerText(int column) const;
    std::optional<store::Money> footerSum(int column) const; // empty without a sum footer
    // Recomputes every footer sum now (they are otherwise computed when first asked).
    void refreshFooter() const;
    // The sum of a column's whole list, from the store, for a query still reading its
    // rows: the footer shows it until every row is in. A reload forgets it.
    void setFooterTotal(int column, const store::Money &total);

    // Rows read so far; a windowed query reads on as the view scrolls toward the end.
    int rowCount(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void footerChanged();

private:
    QString format(const QVariant &value, DisplayFormat format, store::FieldKind kind) const;
    std::optional<QVariant> toFieldValue(int column, const QVariant &input) const;
    void invalidateFooter();
    QVariant valueAt(int row, int column) const { return m_query->value(row, column); }
    bool isCell(const QModelIndex &index) const;

    // Cleared by the query's own destruction before anything hears of it, so no
    // view laid out meanwhile reaches a half-destroyed query.
    QPointer<store::Query> m_query;
    MessageService *m_messages;
    QHash<QString, ColumnSettings> m_settings; // by lower-case field name
    bool m_readOnly = false;
    mutable FooterSums m_sums;
    QHash<int, store::Money> m_givenTotals; // by column, while rows are still to come
    // Between a change's announcement and its end: a view that asks for more rows
    // meanwhile (on the reset) gets them once the change is over.
    bool m_changing = false;
};

} // namespace widgets
