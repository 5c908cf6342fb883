/*
 * Keeps a line edit in step with one field of a query's current row: scrolling, a reload or a
 * change to that very cell each rereads it, and writeText() writes back.
 */
#include "field_follower.h"

#include "store/query.h"

namespace categories {

FieldFollower::FieldFollower(store::Query &query, const QString &field, QWidget *parent)
    : QLineEdit(parent), m_query(query), m_field(field)
{
    connect(&query, &store::Query::afterScroll, this, &FieldFollower::follow);
    connect(&query, &store::Query::resetDone, this, &FieldFollower::follow);
    connect(&query, &store::Query::valueChanged, this, [this](int row, int column) {
        if (row == m_query.currentRow() && column == m_query.fieldIndex(m_field))
            follow();
    });
}

void FieldFollower::follow()
{
    const int column = m_query.fieldIndex(m_field);
    const int row = m_query.currentRow();
    // No such field or no current row gives an empty text.
    setText(column >= 0 && row >= 0 ? m_query.value(row, column).toString() : QString());
}

void FieldFollower::writeText(const QString &text)
{
    setText(text);
    m_query.setFieldValue(m_field, text);
}

} // namespace categories
