#pragma once

#include <QComboBox>
#include <QVariant>

namespace store {
class Query;
}

namespace widgets {

// A lookup combo box over a query: shows one field of its rows and stands for the
// key field of the chosen row. Typed text selects the row whose shown name matches
// it (ignoring case); text that matches no row leaves no key.
class LookupComboBox final : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    // The list follows the query: it is refilled whenever the query's rows change.
    void setSource(const store::Query *query, const QString &keyField, const QString &listField);

    QVariant keyValue() const { return m_key; } // invalid when no row is chosen
    void setKeyValue(const QVariant &key);      // selects that row, or empties the box
    int sourceRow() const { return m_row; }     // the chosen row of the query, or -1
    void selectRow(int row);                    // -1 empties the box

Q_SIGNALS:
    void keyChanged(const QVariant &key);

private:
    void refill();
    void match(const QString &text);
    void choose(int row);

    const store::Query *m_query = nullptr;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    int m_row = -1;
    bool m_filling = false;
};

// A drop-down list the user can only pick from (no typing), filled with fixed items
// and/or one field of a query's rows.
class PickList final : public QComboBox
{
    Q_OBJECT
public:
    explicit PickList(QWidget *parent = nullptr);

    void setItems(const QStringList &items); // selects the first item
    // The leading items ("全部", "全部用户") followed by the field of every row.
    void fill(const store::Query &query, const QString &field, const QStringList &leading = {});
};

} // namespace widgets
