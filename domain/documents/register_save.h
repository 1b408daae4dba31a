#pragma once

#include "crdt/document/crdt_document.h"
#include "crdt/json/json_value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

class HlcClock;

/// The registers a save of a whole value sets, in writing order, with the document's identity.
struct RegisterValues
{
    std::string id;
    std::string_view type;
    std::vector<std::pair<std::string_view, JsonValue>> fields;
    std::optional<std::string> entityId;
    std::string ownerId;
};

/// The writer of documents that are saved as a whole (a form's values over the stored state).
/// Pure apart from the stamps it draws from the clock.
class RegisterSave
{
public:
    /// The document to write for `values` over `stored`, or none when it would change nothing.
    /// A new document gets every register and the tombstone flag false. Over a stored one only
    /// the registers whose value differs get a fresh stamp (a missing register counts as null), so
    /// a concurrent edit of another register on another device is not overwritten by an older
    /// value; its flags stay as they are, so a save never revives a deleted document. Keys, sets
    /// and maps the values do not name are kept.
    static std::optional<CrdtDocument> save(const std::optional<CrdtDocument> &stored,
                                            const RegisterValues &values, HlcClock &clock);
    /// `stored` with the tombstone flag set true at a fresh stamp and the update stamp moved to it.
    static CrdtDocument tombstone(const CrdtDocument &stored, HlcClock &clock);
};

} // namespace zavro
