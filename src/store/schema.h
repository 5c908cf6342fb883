#pragma once

#include <QString>

namespace store {

class Connection;

// Creates every table, index, view and stored query of the data model in an empty
// database. The two views are made with the very statements the program rebuilds
// them with at start.
void createSchema(Connection &connection);

} // namespace store
