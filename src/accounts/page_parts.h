#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace widgets {
class DataGrid;
}

namespace accounts {

// A toolbar button of the pages, sized for two or four characters.
QPushButton *toolButton(const QString &objectName, const QString &text, QWidget *parent);

// Widens the given columns where a cell or footer text would not fit their set
// width, and takes the room from `donor`, which keeps at least `donorMinimum`.
void widenToFitText(widgets::DataGrid *grid, const QStringList &columns, const QString &donor,
                    int donorMinimum);

} // namespace accounts
