#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Sport engine state per session, the sport definition cache and tactics board drafts.
extern const TableSpec sportSessionEngineStateTable;
extern const TableSpec sportModeSpecCacheTable;
extern const TableSpec tacticsBoardDraftTable;

} // namespace zavro
