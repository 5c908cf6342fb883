#pragma once

#include <QDateTime>
#include <QString>

namespace shell {

// The footer clock: "2026年12月13日  08:05:09  星期天 ".
QString clockText(const QDateTime &at);

} // namespace shell
