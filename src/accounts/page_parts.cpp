#include "page_parts.h"

#include <QPushButton>

namespace accounts {

QPushButton *toolButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumSize(64, 26);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace accounts
