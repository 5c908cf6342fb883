#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace accounts {

// A toolbar button of the pages, sized for two or four characters.
QPushButton *toolButton(const QString &objectName, const QString &text, QWidget *parent);

} // namespace accounts
