#pragma once

#include "data/services/zavro_db/dao/crdt_records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The statements and live-query keys of a write of `documents` rows, built without the database.
/// A document's live queries listen to "documents" and to the keys of its id, its type (and
/// entity) and its parent: a write that notes only these keys re-runs only the queries they
/// concern, one that notes "documents" re-runs all of them. The row statements are raw, so a
/// caller notes the keys itself once its batch ran.
class CrdtDocumentStatements
{
public:
    static std::string documentIdKey(std::string_view id);
    static std::string documentTypeKey(std::string_view type);
    static std::string documentTypeEntityKey(std::string_view type, std::string_view entityId);
    static std::string documentParentKey(std::string_view parentId);
    /// Adds the keys of the parts given.
    static void addDocumentKeys(TableSet &keys, const std::optional<std::string> &id,
                                const std::optional<std::string> &type,
                                const std::optional<std::string> &entity,
                                const std::optional<std::string> &parent);
    /// The watch keys of the row as `row` will store it.
    static TableSet rowKeys(const DocumentRowBundle &row);
    /// The live-query keys a write of `bundle` concerns, with those of the row as `stored` holds
    /// it (null for a new document): a write can move a document out of a list.
    static TableSet documentWriteKeys(const DocumentRowBundle &bundle, const DbDocument *stored);
    /// Where `row` puts its document.
    static DocumentPlacement placementOf(const DocumentRowBundle &row);
    /// The keys of the rows and of the placements `known` has, those placements into `placements`
    /// when given, the ids it lacks into `unknown`. Whether `known` has every row; without
    /// `unknown` it stops at the first it lacks.
    static bool knownDocumentKeys(const std::vector<DocumentRowBundle> &rows,
                                  const KnownPlacements &known, TableSet &keys,
                                  KnownPlacements *placements, std::vector<std::string> *unknown);

    /// The columns of `row` whose index entries need no rewrite: indexed columns that hold the
    /// values `stored` has.
    static std::vector<std::string_view> unchangedIndexedColumns(const DocumentRowBundle &row,
                                                                 const DbDocument &stored);
    static std::vector<std::string_view> unchangedIndexedColumns(const DocumentRowBundle &row,
                                                                 const DocumentPlacement &stored);
    /// The insert of a documents record that, on a conflict of its id, updates its other columns
    /// but those named in `unchanged`: columns the caller knows to hold these values already.
    /// Leaving an indexed column out spares its index entries a delete and a re-insert. A column
    /// named in `keptWhenSet` keeps a stored value that is not NULL.
    static std::string documentUpsertSql(const ColumnValues &values,
                                         const std::vector<std::string_view> &unchanged = {},
                                         const std::vector<std::string_view> &keptWhenSet = {});
    /// The update of a stored documents row by its id that writes what `documentUpsertSql` writes
    /// on a conflict, binding those columns in their order and then the id; empty when it would
    /// set nothing.
    static std::string documentUpdateSql(const ColumnValues &values,
                                         const std::vector<std::string_view> &unchanged,
                                         const std::vector<std::string_view> &keptWhenSet);

    /// The row, its child deletes and child inserts. Given the row as stored (null for a new
    /// document), the update leaves alone the indexed columns that keep their values.
    static void addDocumentRow(DbBatch &batch, const DocumentRowBundle &bundle,
                               const DbDocument *stored = nullptr);
    /// The same, leaving alone the columns named in `unchanged`.
    static void addDocumentRowKeeping(DbBatch &batch, const DocumentRowBundle &bundle,
                                      const std::vector<std::string_view> &unchanged);
};

} // namespace zavro
