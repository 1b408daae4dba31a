#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Device and account state: the stored sign-in, settings, recordings and legacy teams.
extern const TableDefinition serverAuthSessionTable;
extern const TableDefinition entityTable;
extern const TableDefinition recordingTable;
extern const TableDefinition sessionSettingsTable;
extern const TableDefinition userSettingTable;

} // namespace zavro
