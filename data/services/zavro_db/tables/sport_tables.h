#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Sport engine state per session, the sport definition cache and tactics board drafts.
extern const TableDefinition sportSessionEngineStateTable;
extern const TableDefinition sportModeSpecCacheTable;
extern const TableDefinition tacticsBoardDraftTable;

} // namespace zavro
