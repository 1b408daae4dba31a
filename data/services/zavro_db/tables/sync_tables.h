#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Change log, local clock state and the sync bookkeeping per peer.
extern const TableDefinition changeLogTable;
extern const TableDefinition hlcStateTable;
extern const TableDefinition syncPeerTable;
extern const TableDefinition syncHoleTable;

} // namespace zavro
