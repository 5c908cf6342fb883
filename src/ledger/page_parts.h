#pragma once

#include <QString>

class QDateEdit;
class QGroupBox;
class QWidget;

namespace ledger {

// A date picker in the program's fixed format, with a drop-down calendar.
QDateEdit *makeDatePicker(const QString &name, QWidget *parent);

// A box that floats over the page: opaque, with a thin frame, so the controls
// beneath do not show through whatever the skin does with group boxes.
void makeFloating(QGroupBox *box);

} // namespace ledger
