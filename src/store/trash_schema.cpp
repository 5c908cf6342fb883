#include "trash_schema.h"

#include "connection.h"

namespace store {

void addTrashTables(Connection &) { }

} // namespace store
