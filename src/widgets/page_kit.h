#pragma once

#include <QString>
#include <QStringList>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QShortcut;
class QWidget;

// Pieces that the pages' bars and panels share.
namespace widgets {

class DataGrid;

// A date picker in the program's fixed format, with a drop-down calendar.
QDateEdit *makeDatePicker(const QString &name, QWidget *parent);

// A box that floats over the page: opaque, with a thin frame, so the controls
// beneath do not show through whatever the skin does with group boxes.
void makeFloating(QGroupBox *box);

// A toolbar button of the pages, sized for two or four characters.
QPushButton *toolButton(const QString &objectName, const QString &text, QWidget *parent);

// Ctrl+S does what `save` does, while the focus is within `scope` (the page, or the
// part of it that the button saves) and the button is shown and enabled. The focus
// moves to the button first, as a click would, so a cell being edited is committed.
QShortcut *saveShortcut(QWidget *scope, QPushButton *save);

// Shows the busy cursor while it lives, around work the user waits for; whatever
// ends that work, an exception included, gives the normal cursor back.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Widens the given money columns where a figure or the footer would not fit their
// set width; returns the pixels added. The widest figure is that of the largest or
// the smallest value, so only those are measured: long lists still open at once.
int widenMoneyColumns(DataGrid *grid, const QStringList &columns);

// widenMoneyColumns, taking the room from `donor`, which keeps at least `donorMinimum`.
void widenToFitText(DataGrid *grid, const QStringList &columns, const QString &donor,
                    int donorMinimum);

} // namespace widgets
