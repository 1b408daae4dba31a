#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// What an installed snapshot baseline brought into the local replica.
extern const TableSpec crdtSnapshotFrontierTable;
extern const TableSpec crdtSnapshotGenerationTable;
extern const TableSpec crdtSnapshotDocumentTable;
extern const TableSpec crdtConsolidatedChangeTable;

} // namespace zavro
