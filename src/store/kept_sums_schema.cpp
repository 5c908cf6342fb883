#include "kept_sums_schema.h"

#include "connection.h"
#include "kept_sums.h"

namespace store {

// The tables and triggers, filled once from the rows an old file holds.
void addKeptSums(Connection &connection)
{
    kept::create(connection);
}

} // namespace store
