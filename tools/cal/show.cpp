// pelora-wannianli: the calendar page in a window of its own, for trying it out.
#include "calendar/wannianli.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    calendar::Tf_wannianli page;
    page.resize(773, 486);
    page.show();
    return app.exec();
}
