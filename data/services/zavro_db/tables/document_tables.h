#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Shared documents and the child rows of their tag and roster-slot sets.
extern const TableSpec documentTable;
extern const TableSpec documentTagTable;
extern const TableSpec documentPlayerTable;

} // namespace zavro
