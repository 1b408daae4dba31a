/*
 * Describes a small `people` table and moves its rows both ways for the database tests. A row is
 * read column by column into a DbPerson, and a change record goes back into column values under
 * the same names. Either direction hands back the first failure in column order instead of a
 * partly filled result. The schema function creates the tables these rows live in.
 */
#include "tests/data/services/zavro_db/person_table.h"

#include "data/services/zavro_db/record_text.h"

#include <array>

namespace zavro::test {

namespace {

constexpr std::array personColumns = {
    ColumnDescription{.name = "id", .nullable = false, .required = false},
    ColumnDescription{.name = "name", .nullable = false, .required = true},
    ColumnDescription{.name = "note", .nullable = true},
    ColumnDescription{.name = "active", .nullable = false, .required = false},
    ColumnDescription{.name = "created_at", .nullable = false, .required = true},
    ColumnDescription{.name = "token", .nullable = true, .secret = true},
};

} // namespace

const TableDescription &personTable()
{
    static const TableDescription table{"people", "PersonTableCompanion", personColumns};
    return table;
}

Result<DbPerson> DbPerson::fromRow(const SqlRow &row, std::string_view alias)
{
    auto id = readColumn<std::int64_t>(row, "id", readSqlInteger, alias);
    auto name = readColumn<std::string>(row, "name", readSqlText, alias);
    auto note = readOptionalColumn<std::string>(row, "note", readSqlText, alias);
    auto active = readColumn<bool>(row, "active", readSqlBool, alias);
    auto createdAt = readColumn<DbDateTime>(row, "created_at", readSqlDateTime, alias);
    auto token = readOptionalColumn<std::string>(row, "token", readSqlText, alias);
    // All six reads have run by now. The list holds null for a success, so a row with both a bad
    // "name" and a bad "token" reports "name". The dereferences after the loop rely on it having
    // returned on any failure.
    for (const Failure *failure :
         {id ? nullptr : &id.failure(), name ? nullptr : &name.failure(),
          note ? nullptr : &note.failure(), active ? nullptr : &active.failure(),
          createdAt ? nullptr : &createdAt.failure(), token ? nullptr : &token.failure()}) {
        if (failure)
            return *failure;
    }
    return DbPerson{*id, *name, *note, *active, *createdAt, *token};
}

std::string DbPerson::toString() const
{
    // The token is passed by name without its value, so the text cannot show it.
    return RecordText("DbPerson")
        .field("id", id)
        .field("name", name)
        .field("note", note)
        .field("active", active)
        .field("createdAt", createdAt)
        .secret("token")
        .text();
}

Result<ColumnValues> PersonTableCompanion::toColumns() const
{
    ColumnValues columns;
    for (auto put :
         {putColumn(columns, "id", id), putColumn(columns, "name", name),
          putColumn(columns, "note", note), putColumn(columns, "active", active),
          putColumn(columns, "created_at", createdAt), putColumn(columns, "token", token)}) {
        if (!put)
            return put.failure();
    }
    return columns;
}

Result<void> migratePersonSchema(SQLite::Database &db)
{
    if (db.execAndGet("PRAGMA user_version").getInt() >= 1)
        return {};
    db.exec(
        R"(CREATE TABLE IF NOT EXISTS "people" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
        R"("name" TEXT NOT NULL, "note" TEXT NULL, )"
        R"("active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1)), )"
        R"("created_at" TEXT NOT NULL, "token" TEXT NULL);)");
    // SQLite acts on the cascade only while foreign keys are switched on for the connection, which
    // this function does not do.
    db.exec(R"(CREATE TABLE IF NOT EXISTS "visits" ("person_id" INTEGER NOT NULL )"
            R"(REFERENCES "people" ("id") ON DELETE CASCADE, "place" TEXT NOT NULL);)");
    // Written last: if a statement above throws, the version stays below 1 and the next run passes
    // over the tables that already exist.
    db.exec("PRAGMA user_version = 1");
    return {};
}

} // namespace zavro::test
