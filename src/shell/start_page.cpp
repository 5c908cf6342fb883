/*
 * Turns the settings row's start-page code into the page shown first.
 */
#include "start_page.h"

namespace shell {

PageId startPageFor(const QString &code)
{
    bool ok = false;
    // Surrounding blanks are trimmed first, so " 3 " gives expenditure, while "3a" fails to
    // convert and gives the desktop.
    const int number = code.trimmed().toInt(&ok);
    if (!ok)
        return PageId::Desktop;
    switch (number) {
    case 2:
        return PageId::Income;
    case 3:
        return PageId::Expenditure;
    case 4:
        return PageId::Calendar;
    case 5:
        return PageId::Diary;
    default:
        return PageId::Desktop;
    }
}

} // namespace shell
