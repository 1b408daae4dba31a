/*
 * Checks what the table definitions say about their columns and the SQL made from them. The tests
 * look columns up by name in the real tables of the App, so a changed declaration there shows up
 * here as a changed rule, statement or set of secrets.
 */
#include "data/services/zavro_db/tables/table_definition.h"

#include "data/services/zavro_db/schema/zavro_schema.h"
#include "data/services/zavro_db/tables/account_tables.h"
#include "data/services/zavro_db/tables/sync_tables.h"
#include "data/services/zavro_db/tables/tagging_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zavro;

TEST(TableDefinition, RequiredColumnsAreNotNullWithoutDefaultAndNotTheRowIdKey)
{
    struct Case
    {
        const TableDefinition &table;
        const char *column;
        bool required;
        const char *field;
    };
    // Both answers are covered: user_id must be supplied, while is_deleted may be left out because
    // its declaration carries DEFAULT 0. The last entry of each row is the camel case field name
    // derived from the column, as user_id gives userId.
    const Case cases[] = {
        {serverAuthSessionTable, "user_id", true, "userId"},
        {serverAuthSessionTable, "org_id", false, "orgId"},
        {sceneTagDefinitionTable, "is_deleted", false, "isDeleted"},
        {changeLogTable, "id", false, "id"},
        {changeLogTable, "created_at", false, "createdAt"},
        {syncHoleTable, "last_attempt_at", true, "lastAttemptAt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const auto *column = findColumn(c.table, c.column);
        // A mistyped or renamed column ends the test here, before the null pointer is dereferenced
        // below.
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(isRequired(*column), c.required);
        EXPECT_EQ(fieldNameOf(*column), c.field);
    }
}

TEST(TableDefinition, AnAddedColumnIsDeclaredAsInTheCreateStatement)
{
    // A column added to an existing file needs the same type, NOT NULL and default as in a new
    // one. SQLite also demands a non-null default when a NOT NULL column is added.
    EXPECT_EQ(addColumnSql(syncPeerTable, *findColumn(syncPeerTable, "snapshot_generation")),
              "ALTER TABLE \"sync_peers\" ADD COLUMN \"snapshot_generation\" INTEGER NOT NULL "
              "DEFAULT 0;");
    EXPECT_EQ(columnDefinitionSql(*findColumn(sceneTagDefinitionTable, "is_deleted")),
              "\"is_deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_deleted\" IN (0, 1))");
}

// Diagnostic text forms mask exactly these; a mark lost here puts a credential into the logs.
TEST(TableDefinition, CredentialColumnsAreMarkedSecret)
{
    // The set sorts the names, so the order of tables and columns does not matter. The comparison
    // is exact: a newly marked column must be added to the expected list as well.
    std::set<std::string> secret;
    for (const auto *table : allTables()) {
        for (const auto &column : table->columns) {
            if (column.secret)
                secret.insert(std::string{table->name} + "." + column.name);
        }
    }
    EXPECT_EQ(secret,
              (std::set<std::string>{
                  "guest_live_refs_v1.guest_key", "guest_live_refs_v1.share_token",
                  "imported_sessions_v1.share_token", "pending_session_shares_v1.token",
                  "server_auth_session_table.refresh_token", "server_auth_session_table.token"}));
}
