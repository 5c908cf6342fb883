#pragma once

class QApplication;
class QCalendarWidget;
class QComboBox;

namespace widgets {

// Pop-ups sized for what they show, whatever the font: the rows of a drop-down list
// are tall enough for the characters in them, and a date pop-up calendar shows the
// day names and all six weeks.
void fitPopupRows(QComboBox *combo);
void fitCalendar(QCalendarWidget *calendar);

// Fits every drop-down list and calendar of the application as it is polished.
void installPopupFitting(QApplication &app);

} // namespace widgets
