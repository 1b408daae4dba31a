#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Offline downloads and the recorder boxes this device has connected to.
extern const TableDefinition downloadStateTable;
extern const TableDefinition downloadOriginTable;
extern const TableDefinition knownRecordersTable;

} // namespace zavro
