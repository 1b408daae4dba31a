/*
 * Turns a document's column values into SQL text for `documents`, and its id, type, entity and
 * parent into the string keys that live queries listen to. It keeps no state and runs nothing
 * itself: statements are returned as text or queued on the caller's `DbBatch`, and keys go into a
 * `TableSet`. The stored placement drives both halves: it adds the keys of the place a document
 * leaves, and it decides which indexed columns an update may skip. The texts carry placeholders,
 * so the order of the column values is also the order in which the arguments must be bound.
 */
#include "data/services/zavro_db/dao/crdt_document_statements.h"

#include "data/services/zavro_db/dao/crdt_tables.h"
#include "data/services/zavro_db/table_description.h"

#include <algorithm>

namespace zavro {

namespace {

// A column that is absent, NULL or not text gives nullopt alike, so a caller cannot tell from the
// result whether the row carries the column.
std::optional<std::string> textValueOf(const ColumnValues &values, std::string_view column)
{
    for (const auto &value : values)
        if (value.column == column)
            if (const auto *text = std::get_if<std::string>(&value.value))
                return *text;
    return std::nullopt;
}

} // namespace

std::string CrdtDocumentStatements::documentIdKey(std::string_view id)
{
    return "documents#id=" + std::string{id};
}

std::string CrdtDocumentStatements::documentTypeKey(std::string_view type)
{
    return "documents#type=" + std::string{type};
}

// Type "note" with entity "e1" gives "documents#type=note#entity=e1". This is a separate key, not
// a match for the plain type key, which is why `addDocumentKeys` inserts both.
std::string CrdtDocumentStatements::documentTypeEntityKey(std::string_view type,
                                                          std::string_view entityId)
{
    return documentTypeKey(type) + "#entity=" + std::string{entityId};
}

std::string CrdtDocumentStatements::documentParentKey(std::string_view parentId)
{
    return "documents#parent=" + std::string{parentId};
}

std::string
CrdtDocumentStatements::documentUpsertSql(const ColumnValues &values,
                                          const std::vector<std::string_view> &unchanged,
                                          const std::vector<std::string_view> &keptWhenSet)
{
    std::string columns;
    std::string updates;
    for (const auto &value : values) {
        const std::string name = quoteSqlIdentifier(value.column);
        columns += (columns.empty() ? "" : ", ") + name;
        // The id is the conflict target and needs no assignment. An unchanged column is left out
        // of the SET part only: it stays in the insert list, because the insert needs its value
        // when no row exists yet.
        if (value.column == "id" ||
            std::find(unchanged.begin(), unchanged.end(), value.column) != unchanged.end())
            continue;
        // With `org_id` kept, a stored "a" survives an incoming "b", while a stored NULL becomes
        // "b".
        const bool kept =
            std::find(keptWhenSet.begin(), keptWhenSet.end(), value.column) != keptWhenSet.end();
        updates +=
            (updates.empty() ? "" : ", ") + name +
            (kept ? " = coalesce(" + name + ", excluded." + name + ")" : " = excluded." + name);
    }
    std::string sql = "INSERT INTO documents (" + columns + ") VALUES (" +
                      sqlPlaceholders(values.size()) + ") ON CONFLICT (id) DO ";
    // An UPDATE SET without assignments is not valid SQL, so a row with nothing left to set falls
    // back to DO NOTHING.
    return sql + (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
}

// For the columns id, type, state and org_id, with type unchanged and org_id kept, the SET part is
// state = ?, org_id = coalesce(org_id, ?). The caller then binds three values: state, org_id and,
// last, the id.
std::string
CrdtDocumentStatements::documentUpdateSql(const ColumnValues &values,
                                          const std::vector<std::string_view> &unchanged,
                                          const std::vector<std::string_view> &keptWhenSet)
{
    std::string updates;
    for (const auto &value : values) {
        // `CrdtIngressBatchWriter::addIngressStatements` repeats this test to choose the values it
        // binds. The two must agree, or the values shift to the wrong placeholders.
        if (value.column == "id" ||
            std::find(unchanged.begin(), unchanged.end(), value.column) != unchanged.end())
            continue;
        const std::string name = quoteSqlIdentifier(value.column);
        const bool kept =
            std::find(keptWhenSet.begin(), keptWhenSet.end(), value.column) != keptWhenSet.end();
        updates += (updates.empty() ? "" : ", ") + name +
                   (kept ? " = coalesce(" + name + ", ?)" : std::string(" = ?"));
    }
    // The empty text is a signal: the ingress writer then uses the upsert for that row.
    if (updates.empty())
        return {};
    return "UPDATE documents SET " + updates + " WHERE id = ?";
}

void CrdtDocumentStatements::addDocumentKeys(TableSet &keys, const std::optional<std::string> &id,
                                             const std::optional<std::string> &type,
                                             const std::optional<std::string> &entity,
                                             const std::optional<std::string> &parent)
{
    if (id)
        keys.insert(documentIdKey(*id));
    if (type) {
        keys.insert(documentTypeKey(*type));
        // An entity counts only together with a type, since its key contains both; an entity
        // without a type adds nothing.
        if (entity)
            keys.insert(documentTypeEntityKey(*type, *entity));
    }
    if (parent)
        keys.insert(documentParentKey(*parent));
}

DocumentPlacement CrdtDocumentStatements::placementOf(const DocumentRowBundle &row)
{
    return DocumentPlacement{textValueOf(row.document, "type"),
                             textValueOf(row.document, "entity_id"),
                             textValueOf(row.document, "parent_id")};
}

TableSet CrdtDocumentStatements::rowKeys(const DocumentRowBundle &row)
{
    TableSet keys;
    addDocumentKeys(keys, row.id, textValueOf(row.document, "type"),
                    textValueOf(row.document, "entity_id"), textValueOf(row.document, "parent_id"));
    return keys;
}

std::vector<std::string_view>
CrdtDocumentStatements::unchangedIndexedColumns(const DocumentRowBundle &row,
                                                const DbDocument &stored)
{
    // The temporary placement may end with this statement, because the returned views point at the
    // column name literals and not into it.
    return unchangedIndexedColumns(
        row, DocumentPlacement{stored.type, stored.entityId, stored.parentId});
}

std::vector<std::string_view>
CrdtDocumentStatements::unchangedIndexedColumns(const DocumentRowBundle &row,
                                                const DocumentPlacement &stored)
{
    struct Indexed
    {
        std::string_view column;
        // A reference into the caller's placement, valid because these entries live no longer than
        // the loop below.
        const std::optional<std::string> &stored;
    };
    std::vector<std::string_view> unchanged;
    for (const Indexed &indexed :
         {Indexed{"type", stored.type}, Indexed{"entity_id", stored.entityId},
          Indexed{"parent_id", stored.parentId}}) {
        const auto it =
            std::find_if(row.document.begin(), row.document.end(),
                         [&](const ColumnValue &v) { return v.column == indexed.column; });
        // A column the row does not carry is not reported as unchanged; the statements built from
        // the row do not name it anyway.
        if (it == row.document.end())
            continue;
        const auto *text = std::get_if<std::string>(&it->value);
        // Text must equal the stored text, and NULL matches only a stored value that is absent. A
        // stored parent "p1" against a NULL in the row therefore differs, and the update clears
        // it.
        const bool same =
            text ? indexed.stored == *text : isSqlNull(it->value) && !indexed.stored.has_value();
        if (same)
            unchanged.push_back(indexed.column);
    }
    return unchanged;
}

bool CrdtDocumentStatements::knownDocumentKeys(const std::vector<DocumentRowBundle> &rows,
                                               const KnownPlacements &known, TableSet &keys,
                                               KnownPlacements *placements,
                                               std::vector<std::string> *unknown)
{
    // The rows of a batch mostly sit in one place and stay there: the keys of a placement are
    // built once for a run of rows that share it.
    std::optional<DocumentPlacement> lastKeyed;
    const auto addPlacementKeys = [&](const DocumentPlacement &placement) {
        // Only the previous placement is compared: the sequence A, A, B, A builds keys three
        // times.
        if (lastKeyed == placement)
            return;
        addDocumentKeys(keys, std::nullopt, placement.type, placement.entityId, placement.parentId);
        lastKeyed = placement;
    };
    bool allKnown = true;
    for (const auto &row : rows) {
        keys.insert(documentIdKey(row.id));
        addPlacementKeys(placementOf(row));
        const auto it = known.find(row.id);
        // A missing entry means the placement is not known, whereas an entry without a placement
        // means the document is known to have no stored row. Only the first makes the result
        // false.
        if (it == known.end()) {
            // By now `keys` and `placements` may hold part of the batch, so a caller that gets
            // false here must discard them, as `prepareIngressBatch` does.
            if (!unknown)
                return false;
            unknown->push_back(row.id);
            allKnown = false;
            continue;
        }
        // A write can move a document out of a list (another entity or parent), so the queries
        // of where the row sits now hear of it too.
        if (it->second)
            addPlacementKeys(*it->second);
        // Entries without a placement are passed on too; the ingress writer chooses the upsert for
        // them and not an update by id.
        if (placements)
            placements->insert_or_assign(row.id, it->second);
    }
    return allKnown;
}

// A move from parent "p1" to "p2" yields the keys of both parents, so the list that loses the
// document re-runs as well as the one that gains it. The id key comes from the bundle alone.
TableSet CrdtDocumentStatements::documentWriteKeys(const DocumentRowBundle &bundle,
                                                   const DbDocument *stored)
{
    TableSet keys = rowKeys(bundle);
    if (stored)
        addDocumentKeys(keys, std::nullopt, stored->type, stored->entityId, stored->parentId);
    return keys;
}

// Without a stored row no column is skipped, so a conflict on the id still updates the other
// columns the bundle carries.
void CrdtDocumentStatements::addDocumentRow(DbBatch &batch, const DocumentRowBundle &bundle,
                                            const DbDocument *stored)
{
    addDocumentRowKeeping(batch, bundle,
                          stored ? unchangedIndexedColumns(bundle, *stored)
                                 : std::vector<std::string_view>{});
}

void CrdtDocumentStatements::addDocumentRowKeeping(DbBatch &batch, const DocumentRowBundle &bundle,
                                                   const std::vector<std::string_view> &unchanged)
{
    // The row goes in by a raw statement, so only the live queries of its keys re-run. Most
    // writes leave a document where it is: its type, entity and parent index entries then stay
    // as they are instead of being deleted and re-inserted.
    batch.customStatement(documentUpsertSql(bundle.document, unchanged), argsOf(bundle.document));
    // The deletes must be queued before the inserts, or they would remove the new child rows. A
    // bundle without tags or roster slots thus leaves the document with none.
    batch.deleteWhere(CrdtTables::documentTag(), "document_id = ?", SqlArgs{bundle.id});
    batch.deleteWhere(CrdtTables::documentPlayer(), "document_id = ?", SqlArgs{bundle.id});
    for (const auto &tag : bundle.tags)
        batch.insert(CrdtTables::documentTag(), {{"document_id", bundle.id}, {"tag", tag}},
                     InsertMode::InsertOrReplace);
    for (const auto &player : bundle.rosterSlotIds)
        batch.insert(CrdtTables::documentPlayer(),
                     {{"document_id", bundle.id}, {"player_id", player}},
                     InsertMode::InsertOrReplace);
}

} // namespace zavro
