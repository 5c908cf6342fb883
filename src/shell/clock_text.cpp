#include "clock_text.h"

namespace shell {

QString clockText(const QDateTime &at)
{
    // Sunday first, each name followed by one blank.
    static const char16_t *const weekdays[]
        = {u"星期天 ", u"星期一 ", u"星期二 ", u"星期三 ", u"星期四 ", u"星期五 ", u"星期六 "};
    const int index = at.date().dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    return at.toString(QStringLiteral("yyyy年MM月dd日  hh:mm:ss")) + QStringLiteral("  ")
        + QString::fromUtf16(weekdays[index]);
}

} // namespace shell
