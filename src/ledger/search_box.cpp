/*
 * Builds the search group box with fixed pixel positions: a text field on top, a from–to date pair
 * on the second row, and cancel and search buttons at the bottom. The box starts hidden. Callers
 * reach the children through the header's accessors, connect them, and show the box themselves.
 */
#include "search_box.h"

#include "widgets/page_kit.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledger {

using namespace Qt::StringLiterals;

SearchBox::SearchBox(QWidget *parent)
    : QGroupBox(u"模糊查询"_s, parent)
    , m_text(new QLineEdit(this))
    , m_from(widgets::makeDatePicker(u"DateTimePicker3"_s, this))
    , m_to(widgets::makeDatePicker(u"DateTimePicker4"_s, this))
    , m_cancel(new QPushButton(u"取消"_s, this))
    , m_search(new QPushButton(u"查询"_s, this))
{
    setObjectName(u"GroupBox6"_s);
    setFixedSize(249, 125);
    // makeFloating reads the object name, so the name has to be set on the line above first.
    widgets::makeFloating(this);
    m_text->setObjectName(u"Edit4"_s);
    m_text->setGeometry(10, 22, 229, 22);
    m_text->setToolTip(u"按项目名称或备注查找"_s);
    auto *dash = new QLabel(u"至"_s, this);
    m_from->setGeometry(10, 54, 106, 22);
    dash->setGeometry(118, 54, 14, 22);
    dash->setAlignment(Qt::AlignCenter);
    m_to->setGeometry(133, 54, 106, 22);
    m_cancel->setObjectName(u"Button8"_s);
    m_search->setObjectName(u"Button9"_s);
    m_cancel->setGeometry(58, 88, 80, 26);
    m_search->setGeometry(148, 88, 80, 26);
    m_search->setDefault(true);
    hide();
}

} // namespace ledger
