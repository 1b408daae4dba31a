#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// What an installed snapshot baseline brought into the local replica.
extern const TableDefinition crdtSnapshotFrontierTable;
extern const TableDefinition crdtSnapshotGenerationTable;
extern const TableDefinition crdtSnapshotDocumentTable;
extern const TableDefinition crdtConsolidatedChangeTable;

} // namespace zavro
