/*
 * Item delegate for DataGrid. It picks a calendar, a lookup list or a line edit per cell, paints
 * the current row in the grid's highlight colour, and marks calendar and list cells of that row
 * with a small triangle. Edits go back to the model only when the value changed. A tooltip shows
 * the full text when a cell cuts it short. editorFor is the one decision shared by painting and
 * editor creation. setEditorData and setModelData tell editors apart by their widget type.
 */
#include "grid_delegate.h"

#include "data_grid.h"
#include "formats.h"
#include "query_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

namespace widgets {

GridDelegate::GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) { }

// Without a model every cell gets a line edit. A lookup field without a source query is not a
// list; it gets a calendar only if the column asks for one.
GridDelegate::Editor GridDelegate::editorFor(const QModelIndex &index) const
{
    const QueryModel *model = m_grid->queryModel();
    if (!model)
        return Editor::Line;
    const ColumnSettings &s = model->settings(index.column());
    const auto kind = store::FieldKind(index.data(QueryModel::FieldKindRole).toInt());
    if (kind == store::FieldKind::Lookup && s.lookupSource)
        return Editor::Lookup;
    if (s.dateEditor || kind == store::FieldKind::Date)
        return Editor::Date;
    return Editor::Line;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // initStyleOption fills text, font and colours from the model's roles before the changes
    // below.
    initStyleOption(&opt, index);
    // Too long a figure loses its end, never its leading digits.
    opt.textElideMode = Qt::ElideRight;
    // Rows are compared, not cells, so every cell of the current row counts.
    const bool currentRow = index.row() == m_grid->currentIndex().row();
    const bool focusedCell = m_grid->hasFocus() && index == m_grid->currentIndex();
    // No focus frame is ever drawn. In the current row, every cell but the focused one loses the
    // selection look and gets the highlight with black text. Cells of other rows never show as
    // selected.
    opt.state &= ~QStyle::State_HasFocus;
    if (currentRow && m_grid->highlightsCurrentRow() && !focusedCell) {
        opt.state &= ~QStyle::State_Selected;
        opt.backgroundBrush = m_grid->currentRowColor();
        opt.palette.setColor(QPalette::Text, Qt::black);
    } else if (!currentRow) {
        opt.state &= ~QStyle::State_Selected;
    }
    const QWidget *widget = option.widget;
    // Without a widget the style draws nothing, but the mark below may still be painted.
    QStyle *style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // A drop-down mark on date and lookup cells of the current row shows that they
    // open a list or a calendar.
    if (currentRow && (index.flags() & Qt::ItemIsEditable) && editorFor(index) != Editor::Line) {
        const QRect r = option.rect;
        // The triangle is 6 px wide and 3.5 px tall. Its centre sits 7.5 px left of the cell's
        // right edge and just below the middle.
        const int s = 3;
        const QPointF c(r.right() - 7.5, r.center().y() + 1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(80, 90, 105));
        const QPointF tri[3]
            = {{c.x() - s, c.y() - 1.5}, {c.x() + s, c.y() - 1.5}, {c.x(), c.y() + 2}};
        painter->drawPolygon(tri, 3);
        painter->restore();
    }
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    switch (editorFor(index)) {
    case Editor::Date: {
        auto *edit = new QDateEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QString::fromUtf16(formats::DatePattern));
        edit->setFrame(false);
        return edit;
    }
    case Editor::Lookup: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setFrame(false);
        // editorFor returns Lookup only when a model and a source exist, so neither pointer is
        // null here.
        const ColumnSettings &s = m_grid->queryModel()->settings(index.column());
        // An unknown list field gives -1 and an empty list. Otherwise the list holds every source
        // record's value, in record order.
        const int field = s.lookupSource->fieldIndex(s.lookupListField);
        for (int r = 0; field >= 0 && r < s.lookupSource->recordCount(); ++r)
            combo->addItem(s.lookupSource->value(r, field).toString());
        // A pick from the list ends the edit at once.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            auto *self = const_cast<GridDelegate *>(this);
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        return combo;
    }
    case Editor::Line:
        break;
    }
    // The base editor may be another widget, such as a spin box for numbers. A plain QLineEdit
    // then takes its place, so every remaining cell is edited as text.
    auto *line
        = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!line)
        line = new QLineEdit(parent);
    line->setFrame(false);
    if (m_grid->queryModel() && m_grid->queryModel()->settings(index.column()).inputMethodClosed)
        line->setAttribute(Qt::WA_InputMethodEnabled, false);
    return line;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QDateEdit *>(editor)) {
        const QDate d = index.data(Qt::EditRole).toDate();
        // A NULL or invalid date opens the calendar on today's date.
        edit->setDate(d.isValid() ? d : QDate::currentDate());
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QString name = index.data(Qt::EditRole).toString();
        // The match ignores case. With no match the index is -1, but the edit text still shows the
        // stored name.
        combo->setCurrentIndex(combo->findText(name, Qt::MatchFixedString));
        combo->setEditText(name);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    QVariant value;
    if (auto *edit = qobject_cast<QDateEdit *>(editor))
        value = edit->date();
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        value = combo->currentText();
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        value = line->text();
    // Only a changed value reaches setData, so leaving an editor untouched sends no edit to the
    // query.
    if (value.isValid() && value != index.data(Qt::EditRole))
        model->setData(index, value, Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    // The editor covers the whole cell, frameless, in place of the painted text.
    editor->setGeometry(option.rect);
}

// The displayed text is measured against the style's text rectangle, less the focus margin plus
// one pixel on each side.
bool GridDelegate::textFits(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return true;
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return opt.fontMetrics.horizontalAdvance(opt.text) <= room.width() - 2 * margin;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only text that is cut short gets this tooltip. Passing the cell rect keeps the tip up while
    // the mouse stays in the cell.
    if (event && event->type() == QEvent::ToolTip && index.isValid() && !textFits(option, index)) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QToolTip::showText(event->globalPos(), opt.text, view, option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace widgets
