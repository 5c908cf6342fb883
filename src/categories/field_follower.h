#pragma once

#include <QLineEdit>

namespace store {
class Query;
}

namespace categories {

// A line edit bound to one field of a query's current row: its text follows the
// field whenever the row changes, the list is reloaded or the value is set; and
// writeText() puts a text into the field of the current row at once.
class FieldFollower final : public QLineEdit
{
    Q_OBJECT
public:
    FieldFollower(store::Query &query, const QString &field, QWidget *parent = nullptr);

    // Sets the text and writes it into the field of the current row. Throws the
    // store's error when there is no current row.
    void writeText(const QString &text);

private:
    void follow();

    store::Query &m_query;
    QString m_field;
};

} // namespace categories
