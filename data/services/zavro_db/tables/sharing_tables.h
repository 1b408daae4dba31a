#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Outboxes of share registrations and what the user received through shares.
extern const TableSpec pendingShortLinkTable;
extern const TableSpec pendingSessionShareTable;
extern const TableSpec savedSharedSceneTable;
extern const TableSpec importedSessionTable;
extern const TableSpec guestLiveRefTable;

} // namespace zavro
