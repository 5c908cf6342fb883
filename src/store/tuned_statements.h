#pragma once

#include <QString>
#include <optional>

namespace store {

// Engine SQL written by hand for the few statements whose plain translation the
// engine cannot run fast on a large file. Each gives the same rows as the statement.
std::optional<QString> tunedStatement(const QString &statement);

} // namespace store
