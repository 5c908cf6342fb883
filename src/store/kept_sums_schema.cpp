#include "kept_sums_schema.h"

#include "connection.h"

namespace store {

void addKeptSums(Connection &) { }

} // namespace store
