#pragma once

#include "crdt/document/crdt_document.h"
#include "crdt/json/json_value.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class CrdtDocumentRepository;
class HlcClock;

/// The registers a save of a tag definition or category sets, in writing order, with its meta.
struct TagDocumentValues
{
    std::string id;
    std::string type;
    std::vector<std::pair<std::string, JsonValue>> fields;
    std::optional<std::string> entityId;
    std::string ownerId;
};

/// Builds the documents that the tag repositories hand to the document store. Pure apart from the
/// stamps it draws from the clock.
class TagDocumentWriter
{
public:
    /// The document to write for `values` over `stored`, or none when it would change nothing.
    /// A new document gets every register and the flag "deleted" false. Over a stored one only the
    /// registers whose value differs get a fresh stamp (a missing register counts as null), so a
    /// concurrent edit of another register on another device is not overwritten by an older
    /// value; its flags stay as they are, so a save never revives a deleted document. Keys,
    /// sets and maps this writer does not know are kept.
    static std::optional<CrdtDocument> save(const std::optional<CrdtDocument> &stored,
                                            const TagDocumentValues &values, HlcClock &clock);
    /// `stored` with "deleted" set true at a fresh stamp and the update stamp moved to it.
    static CrdtDocument tombstone(const CrdtDocument &stored, HlcClock &clock);

    /// Reads the stored document and writes what `save` builds over it; nothing when unchanged.
    static QCoro::Task<Result<void>> write(CrdtDocumentRepository &documents, HlcClock &clock,
                                           TagDocumentValues values);
    /// Flags the stored document of `type` deleted; a not-found failure when there is none, also
    /// when the id names a document of another type.
    static QCoro::Task<Result<void>> writeTombstone(CrdtDocumentRepository &documents,
                                                    HlcClock &clock, std::string id,
                                                    std::string type);
};

} // namespace zavro
