#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Device-local entities and the per-device decision to show or hide an entity.
extern const TableSpec virtualEntityTable;
extern const TableSpec entityVisibilityTable;

} // namespace zavro
