/*
 * Builds the controls and behaviours that pages share: date pickers, floating group boxes, toolbar
 * buttons, a Ctrl+S shortcut, a busy cursor and money column widening. makeDatePicker attaches a
 * SectionTyping filter to the picker's inner line edit, and that filter changes how the first
 * digit after a click is typed. widenToFitText calls widenMoneyColumns and then takes the pixels
 * it added away from a donor column before the grid applies the new widths.
 */
#include "page_kit.h"

#include "data_grid.h"
#include "grid_footer.h"
#include "store/money.h"
#include "store/query.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <optional>

namespace widgets {

using namespace Qt::StringLiterals;

namespace {

// After a click into a date box the caret stands inside a section, where a typed
// digit would only make the section too long and be dropped. The first digit typed
// after the click replaces the section under the caret instead; the digits after it
// complete the section as usual.
class SectionTyping final : public QObject
{
public:
    // Parented to the picker, so the filter is deleted with it; it watches both the picker and its
    // inner line edit.
    SectionTyping(QDateEdit *picker, QLineEdit *text)
        : QObject(picker), m_picker(picker), m_text(text)
    {
        picker->installEventFilter(this);
        text->installEventFilter(this);
    }

protected:
    // A click that leaves no selection arms m_clicked. The next key press on the picker disarms
    // it, whatever key it is. If that key is a digit and still nothing is selected, the section
    // under the caret is selected first, so the digit replaces it. Returning the base result lets
    // every event go on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_text && event->type() == QEvent::MouseButtonRelease) {
            m_clicked = !m_text->hasSelectedText();
        } else if (watched == m_picker && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
            if (m_clicked && digit && !m_text->hasSelectedText())
                m_picker->setSelectedSection(m_picker->currentSection());
            m_clicked = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateEdit *m_picker;
    QLineEdit *m_text;
    bool m_clicked = false;
};

} // namespace

// The line edit is looked up among the picker's children; without one, the picker works without
// the section typing.
QDateEdit *makeDatePicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(u"yyyy-MM-dd"_s);
    picker->setCalendarPopup(true);
    picker->setMinimumDate(QDate(1900, 1, 1));
    if (auto *text = picker->findChild<QLineEdit *>())
        new SectionTyping(picker, text);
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

QShortcut *saveShortcut(QWidget *scope, QPushButton *save)
{
    // WidgetWithChildrenShortcut makes the key fire only while the focus is in `scope` or one of
    // its children. The lambda's context is `save`, so the connection ends when the button is
    // deleted.
    auto *shortcut = new QShortcut(QKeySequence::Save, scope);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, save, [save] {
        if (!save->isVisible() || !save->isEnabled())
            return;
        save->setFocus(Qt::ShortcutFocusReason);
        save->click();
    });
    return shortcut;
}

BusyCursor::BusyCursor()
{
    // The override cursor is a stack: each BusyCursor pushes one, and its destructor pops exactly
    // one, so nested guards restore in order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

// Without a query the grid is left alone and 0 is returned. A value that Money::fromVariant cannot
// read is skipped; a column with no readable value is sized by its footer alone.
int widenMoneyColumns(DataGrid *grid, const QStringList &columns)
{
    const store::Query *query = grid->query();
    if (!query)
        return 0;
    const QFontMetrics metrics(grid->font());
    constexpr int Padding = 8;
    int added = 0;
    for (const QString &column : columns) {
        const int field = query->fieldIndex(column);
        int lowRow = -1, highRow = -1;
        store::Money low, high;
        for (int row = 0; row < query->recordCount(); ++row) {
            const std::optional<store::Money> value
                = store::Money::fromVariant(query->value(row, field));
            if (!value)
                continue;
            // The first readable row seeds both low and high; later rows replace them only when
            // strictly smaller or larger. For 5.00, -1234.50 and 99999.00, low is the second row
            // and high the third.
            if (lowRow < 0 || *value < low) {
                low = *value;
                lowRow = row;
            }
            if (highRow < 0 || *value > high) {
                high = *value;
                highRow = row;
            }
        }
        // The need is the largest of the footer's width and the two measured cell texts plus
        // Padding. With a set width of 80 and a need of 95, the column grows to 95 and 15 is
        // added.
        int need = grid->footer()->widthFor(grid->footerText(column));
        for (const int row : {lowRow, highRow}) {
            if (row >= 0)
                need = qMax(need, metrics.horizontalAdvance(grid->cellText(row, column)) + Padding);
        }
        // A column is only ever widened here, never narrowed.
        ColumnSettings &s = grid->column(column);
        if (need > s.width) {
            added += need - s.width;
            s.width = need;
        }
    }
    return added;
}

void widenToFitText(DataGrid *grid, const QStringList &columns, const QString &donor,
                    int donorMinimum)
{
    if (!grid->query())
        return;
    const int added = widenMoneyColumns(grid, columns);
    ColumnSettings &d = grid->column(donor);
    // The donor gives up the added pixels but not below donorMinimum. With a width of 200 and a
    // minimum of 120, adding 30 leaves 170, while adding 100 stops at 120.
    d.width = qMax(donorMinimum, d.width - added);
    // The widths changed above take effect only through applyColumns.
    grid->applyColumns();
}

} // namespace widgets
