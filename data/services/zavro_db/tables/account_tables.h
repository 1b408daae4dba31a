#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Device and account state: the stored sign-in, settings, recordings and legacy teams.
extern const TableSpec serverAuthSessionTable;
extern const TableSpec entityTable;
extern const TableSpec recordingTable;
extern const TableSpec sessionSettingsTable;
extern const TableSpec userSettingTable;

} // namespace zavro
