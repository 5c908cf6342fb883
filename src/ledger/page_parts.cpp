/*
 * Two helpers that set up widgets in place and keep no state. One configures a new date editor for
 * the page's date format. The other restyles an existing group box so it paints an opaque, framed
 * background.
 */
#include "page_parts.h"

#include <QDateEdit>
#include <QGroupBox>

namespace ledger {

using namespace Qt::StringLiterals;

QDateEdit *makeDatePicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(u"yyyy-MM-dd"_s);
    picker->setCalendarPopup(true);
    picker->setMinimumDate(QDate(1900, 1, 1));
    return picker;
}

void makeFloating(QGroupBox *box)
{
    box->setAttribute(Qt::WA_StyledBackground);
    box->setAutoFillBackground(true);
    // The selectors are keyed on the box's object name, so setObjectName must come before this
    // call.
    box->setStyleSheet(QStringLiteral("QGroupBox#%1 { background-color: #fbfcfe; border: 1px "
                                      "solid #8a9bb4; margin-top: 0px; padding-top: 18px; } "
                                      "QGroupBox#%1::title { subcontrol-origin: padding; "
                                      "subcontrol-position: top left; left: 6px; top: 3px; "
                                      "color: #1f3f6f; }")
                           .arg(box->objectName()));
}

} // namespace ledger
