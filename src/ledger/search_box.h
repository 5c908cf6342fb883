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

    QLineEdit *text() const { return Edit4; }
    QDateEdit *from() const { return DateTimePicker3; }
    QDateEdit *to() const { return DateTimePicker4; }
    QPushButton *cancelButton() const { return Button8; }
    QPushButton *searchButton() const { return Button9; }

private:
    QLineEdit *Edit4;
    QDateEdit *DateTimePicker3;
    QDateEdit *DateTimePicker4;
    QPushButton *Button8;
    QPushButton *Button9;
};

} // namespace ledger
