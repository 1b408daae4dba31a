#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Outboxes of share registrations and what the user received through shares.
extern const TableDefinition pendingShortLinkTable;
extern const TableDefinition pendingSessionShareTable;
extern const TableDefinition savedSharedSceneTable;
extern const TableDefinition importedSessionTable;
extern const TableDefinition guestLiveRefTable;

} // namespace zavro
