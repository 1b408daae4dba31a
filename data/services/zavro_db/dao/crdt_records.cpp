/*
 * Turns rows of `documents` and `change_log` into records and optional or listed texts into bound
 * SQL values. Both `fromRow` methods walk small tables that pair a column name with a member
 * pointer and read each through the text helpers, so a column's place in the required or the
 * optional table decides whether NULL is an error. The first column that does not read ends the
 * conversion with its failure, and no half-filled record is returned.
 */
#include "data/services/zavro_db/dao/crdt_records.h"

#include "data/services/zavro_db/db_value_codec.h"

#include <algorithm>

namespace zavro {

Result<std::string> readTextColumn(const SqlRow &row, std::string_view column)
{
    return readColumn<std::string>(row, column, readSqlText);
}

Result<std::optional<std::string>> readOptionalTextColumn(const SqlRow &row,
                                                          std::string_view column)
{
    return readOptionalColumn<std::string>(row, column, readSqlText);
}

SqlValue optionalSqlText(const std::optional<std::string> &value)
{
    // An empty string is still a value and is bound as text; only a missing one becomes NULL.
    return value ? SqlValue{*value} : SqlValue{SqlNull{}};
}

// Gives one argument per value, duplicates included, so the statement needs exactly
// `values.size()` placeholders.
SqlArgs textSqlArgs(const std::vector<std::string> &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const auto &value : values)
        args.emplace_back(value);
    return args;
}

bool sameColumnNames(const ColumnValues &a, const ColumnValues &b)
{
    // With both end iterators given, records of different length compare unequal instead of
    // reading past the shorter one. The values play no part: (id, type) equals another (id, type)
    // with other contents, but not (type, id).
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const ColumnValue &x, const ColumnValue &y) { return x.column == y.column; });
}

// The row must contain all 16 columns named here, in any order since they are found by name, so a
// query for this record cannot leave out the nullable ones.
Result<DbDocument> DbDocument::fromRow(const SqlRow &row)
{
    DbDocument doc;
    // A column listed here must be present and not NULL. A new text column of the record needs an
    // entry in this or the optional table, or its field keeps its default.
    struct Required
    {
        const char *column;
        std::string DbDocument::*field;
    };
    for (const Required &r : {Required{"id", &DbDocument::id}, Required{"type", &DbDocument::type},
                              Required{"crdt_state", &DbDocument::crdtState},
                              Required{"created_hlc", &DbDocument::createdHlc},
                              Required{"updated_hlc", &DbDocument::updatedHlc}}) {
        auto value = readTextColumn(row, r.column);
        if (!value)
            return value.failure();
        doc.*r.field = std::move(value).value();
    }
    struct Optional
    {
        const char *column;
        std::optional<std::string> DbDocument::*field;
    };
    // NULL is kept apart from empty text: the field becomes none, which `optionalSqlText` binds as
    // NULL again.
    for (const Optional &o :
         {Optional{"parent_id", &DbDocument::parentId},
          Optional{"parent_map", &DbDocument::parentMap},
          Optional{"entity_id", &DbDocument::entityId}, Optional{"owner_id", &DbDocument::ownerId},
          Optional{"org_id", &DbDocument::orgId}, Optional{"title", &DbDocument::title},
          Optional{"visibility", &DbDocument::visibility},
          Optional{"session_type", &DbDocument::sessionType},
          Optional{"timestamp_utc", &DbDocument::timestampUtc},
          Optional{"status", &DbDocument::status}}) {
        auto value = readOptionalTextColumn(row, o.column);
        if (!value)
            return value.failure();
        doc.*o.field = std::move(value).value();
    }
    // Read on its own because the tables above hold pointers to text members only. NULL has no
    // place in a plain bool, so the required reader is used.
    auto deleted = readColumn<bool>(row, "is_deleted", readSqlBool);
    if (!deleted)
        return deleted.failure();
    doc.isDeleted = deleted.value();
    return doc;
}

Result<DbChangeLogEntry> DbChangeLogEntry::fromRow(const SqlRow &row)
{
    DbChangeLogEntry entry;
    // The id is the only integer of the record and is read first, so a row without it fails before
    // any text is copied.
    auto id = readColumn<std::int64_t>(row, "id", readSqlInteger);
    if (!id)
        return id.failure();
    entry.id = id.value();
    struct Required
    {
        const char *column;
        std::string DbChangeLogEntry::*field;
    };
    for (const Required &r :
         {Required{"hlc", &DbChangeLogEntry::hlc}, Required{"node_id", &DbChangeLogEntry::nodeId},
          Required{"document_id", &DbChangeLogEntry::documentId},
          Required{"document_type", &DbChangeLogEntry::documentType},
          Required{"operation", &DbChangeLogEntry::operation}}) {
        auto value = readTextColumn(row, r.column);
        if (!value)
            return value.failure();
        entry.*r.field = std::move(value).value();
    }
    struct Optional
    {
        const char *column;
        std::optional<std::string> DbChangeLogEntry::*field;
    };
    // These three may be NULL in a valid row. A live change has no `quarantinedAt`, so a caller
    // can tell it from a quarantined one by that field alone.
    for (const Optional &o : {Optional{"org_id", &DbChangeLogEntry::orgId},
                              Optional{"quarantined_at", &DbChangeLogEntry::quarantinedAt},
                              Optional{"quarantine_reason", &DbChangeLogEntry::quarantineReason}}) {
        auto value = readOptionalTextColumn(row, o.column);
        if (!value)
            return value.failure();
        entry.*o.field = std::move(value).value();
    }
    return entry;
}

} // namespace zavro
