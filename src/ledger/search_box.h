#pragma once

#include <QGroupBox>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ledger {

// "模糊查询": the floating search box: a text over category name and note, and an
// inclusive date range.
class SearchBox final : public QGroupBox
{
    Q_OBJECT
public:
    explicit SearchBox(QWidget *parent = nullptr);

    QLineEdit *text() const { return m_text; }
    QDateEdit *from() const { return m_from; }
    QDateEdit *to() const { return m_to; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *searchButton() const { return m_search; }

private:
    QLineEdit *m_text;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_cancel;
    QPushButton *m_search;
};

} // namespace ledger
