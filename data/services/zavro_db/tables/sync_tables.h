#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Change log, local clock state and the sync bookkeeping per peer.
extern const TableSpec changeLogTable;
extern const TableSpec hlcStateTable;
extern const TableSpec syncPeerTable;
extern const TableSpec syncHoleTable;

} // namespace zavro
