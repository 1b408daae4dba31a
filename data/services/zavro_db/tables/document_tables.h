#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Shared documents and the child rows of their tag and roster-slot sets.
extern const TableDefinition documentTable;
extern const TableDefinition documentTagTable;
extern const TableDefinition documentPlayerTable;

} // namespace zavro
