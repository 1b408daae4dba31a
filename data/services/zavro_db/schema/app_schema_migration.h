#pragma once

#include "data/services/zavro_db/schema/zavro_schema.h"
#include "data/services/zavro_db/zavro_db.h"

#include <memory>
#include <string>

namespace zavro {

/// The App's seams of the schema migration: the rebuild of step 34 is the document store's
/// rebuild from the change log.
SchemaMigrationOptions appSchemaMigrationOptions();

/// The App's schema steps for `ZavroDb`: `migrateZavroSchema` with `appSchemaMigrationOptions()`.
/// They are handed to the database by whoever builds it, so the engine knows no table.
SchemaMigration appSchemaMigration();

/// The App's database on `filePath`, opened the one way the App opens it: its schema steps and
/// the engine's own journal and synchronous mode, which nothing changes. What measures the store
/// opens it here too, so that its figures are those of the App's durability.
std::shared_ptr<ZavroDb> openAppDatabase(const std::string &filePath);

} // namespace zavro
