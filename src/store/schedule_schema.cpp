#include "schedule_schema.h"

#include "connection.h"

namespace store {

void addScheduleTables(Connection &) { }

} // namespace store
