#pragma once

#include "core/result/result.h"

#include <exception>
#include <string_view>

namespace SQLite {
class Database;
}

namespace zavro {

struct SchemaMigrationOptions;

/// Runs, in their fixed order, the upgrade steps whose bound is above `fromVersion`. Each step is
/// guarded (table, column and index tests, IF NOT EXISTS, OR IGNORE) and runs inside a savepoint
/// of its own where SQLite allows it, so a failed upgrade can be started again from the same
/// stored version. Does not touch user_version.
Result<void> upgradeZavroSchema(SQLite::Database &db, int fromVersion,
                                const SchemaMigrationOptions &options);

/// The failure a schema statement's exception stands for; a full disk is its own kind.
Failure schemaFailure(const std::exception &error, std::string_view context);

} // namespace zavro
