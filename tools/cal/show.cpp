// pelora-calshow: the calendar page in a window of its own, for trying it out.
#include "calendar/calendar_page.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    calendar::CalendarPage page;
    page.resize(773, 486);
    page.show();
    return app.exec();
}
