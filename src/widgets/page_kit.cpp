#include "page_kit.h"

#include "data_grid.h"
#include "store/query.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>

namespace widgets {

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
    box->setStyleSheet(QStringLiteral("QGroupBox#%1 { background-color: #fbfcfe; border: 1px "
                                      "solid #8a9bb4; margin-top: 0px; padding-top: 18px; } "
                                      "QGroupBox#%1::title { subcontrol-origin: padding; "
                                      "subcontrol-position: top left; left: 6px; top: 3px; "
                                      "color: #1f3f6f; }")
                           .arg(box->objectName()));
}

QPushButton *toolButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumSize(64, 26);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void widenToFitText(DataGrid *grid, const QStringList &columns, const QString &donor,
                    int donorMinimum)
{
    const store::Query *query = grid->query();
    if (!query)
        return;
    const QFontMetrics metrics(grid->font());
    constexpr int Padding = 8;
    int added = 0;
    for (const QString &column : columns) {
        ColumnSettings &s = grid->column(column);
        int need = metrics.horizontalAdvance(grid->footerText(column)) + Padding;
        for (int row = 0; row < query->recordCount(); ++row)
            need = qMax(need, metrics.horizontalAdvance(grid->cellText(row, column)) + Padding);
        if (need > s.width) {
            added += need - s.width;
            s.width = need;
        }
    }
    ColumnSettings &d = grid->column(donor);
    d.width = qMax(donorMinimum, d.width - added);
    grid->applyColumns();
}

} // namespace widgets
