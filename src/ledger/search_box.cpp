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
    , Edit4(new QLineEdit(this))
    , DateTimePicker3(widgets::makeDatePicker(u"DateTimePicker3"_s, this))
    , DateTimePicker4(widgets::makeDatePicker(u"DateTimePicker4"_s, this))
    , Button8(new QPushButton(u"取消"_s, this))
    , Button9(new QPushButton(u"查询"_s, this))
{
    setObjectName(u"GroupBox6"_s);
    setFixedSize(249, 125);
    widgets::makeFloating(this);
    Edit4->setObjectName(u"Edit4"_s);
    Edit4->setGeometry(10, 22, 229, 22);
    Edit4->setToolTip(u"按项目名称或备注查找"_s);
    auto *dash = new QLabel(u"至"_s, this);
    DateTimePicker3->setGeometry(10, 54, 106, 22);
    dash->setGeometry(118, 54, 14, 22);
    dash->setAlignment(Qt::AlignCenter);
    DateTimePicker4->setGeometry(133, 54, 106, 22);
    Button8->setObjectName(u"Button8"_s);
    Button9->setObjectName(u"Button9"_s);
    Button8->setGeometry(58, 88, 80, 26);
    Button9->setGeometry(148, 88, 80, 26);
    Button9->setDefault(true);
    hide();
}

} // namespace ledger
