#pragma once

#include "data/services/zavro_db/schema/zavro_schema.h"
#include "data/services/zavro_db/zavro_db.h"

namespace zavro {

/// The App's seams of the schema migration: the rebuild of step 34 is the document store's
/// rebuild from the change log.
SchemaMigrationOptions appSchemaMigrationOptions();

/// The App's schema steps for `ZavroDb`: `migrateZavroSchema` with `appSchemaMigrationOptions()`.
/// They are handed to the database by whoever builds it, so the engine knows no table.
SchemaMigration appSchemaMigration();

} // namespace zavro
