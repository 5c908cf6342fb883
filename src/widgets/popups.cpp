#include "popups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace widgets {
namespace {

// Room above and below the characters of a list row: the font's line height leaves
// the lower strokes of many Chinese faces cut off.
constexpr int RowPadding = 8;

class PopupRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(size.height(), option.fontMetrics.height() + RowPadding));
        return size;
    }
};

class PopupFitter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *combo = qobject_cast<QComboBox *>(watched))
                fitPopupRows(combo);
            else if (auto *calendar = qobject_cast<QCalendarWidget *>(watched))
                fitCalendar(calendar);
        }
        return false;
    }
};

} // namespace

void fitPopupRows(QComboBox *combo)
{
    if (!combo || dynamic_cast<PopupRowDelegate *>(combo->itemDelegate()))
        return;
    combo->setItemDelegate(new PopupRowDelegate(combo));
}

void fitCalendar(QCalendarWidget *calendar)
{
    if (!calendar)
        return;
    auto *view = calendar->findChild<QTableView *>();
    auto *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    if (!view || !bar)
        return;
    view->ensurePolished();
    bar->ensurePolished();
    // The day names and six weeks, each row no lower than the view lets a row be.
    const int row = qMax(view->verticalHeader()->minimumSectionSize(),
                         view->fontMetrics().height() + RowPadding - 2);
    const int rows = 7;
    calendar->setMinimumHeight(bar->sizeHint().height() + rows * row + 2 * view->frameWidth());
}

void installPopupFitting(QApplication &app)
{
    static QPointer<PopupFitter> fitter;
    if (fitter)
        return;
    fitter = new PopupFitter(&app);
    app.installEventFilter(fitter);
}

} // namespace widgets
