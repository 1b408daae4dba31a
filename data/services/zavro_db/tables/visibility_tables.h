#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Device-local entities and the per-device decision to show or hide an entity.
extern const TableDefinition virtualEntityTable;
extern const TableDefinition entityVisibilityTable;

} // namespace zavro
