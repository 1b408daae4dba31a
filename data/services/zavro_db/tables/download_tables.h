#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Offline downloads and the recorder boxes this device has connected to.
extern const TableSpec downloadStateTable;
extern const TableSpec downloadOriginTable;
extern const TableSpec knownRecordersTable;

} // namespace zavro
