#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/json/json_value.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zavro {

struct CrdtDocument;

struct FieldSetOperation
{
    std::string field;
    JsonValue value;
    Hlc hlc;
};
struct FlagSetOperation
{
    std::string flag;
    bool value = false;
    Hlc hlc;
};
struct SetAddOperation
{
    std::string set;
    std::string element;
    Hlc hlc;
};
struct SetRemoveOperation
{
    std::string set;
    std::string element;
    Hlc hlc;
};
/// Carries no stamp of its own: it is put at the stamp of the change that carries it.
struct MapPutOperation
{
    std::string map;
    std::string key;
    std::shared_ptr<const CrdtDocument> document;
};
struct MapRemoveOperation
{
    std::string map;
    std::string key;
    Hlc hlc;
};
/// Carries no stamp of its own; the element is never null.
struct AddSetAddOperation
{
    std::string set;
    std::string id;
    JsonValue element;
};

/// One change to one part of a document, of one of seven kinds. Immutable; copies share the
/// embedded document of a "map_put".
class CrdtOperation
{
public:
    using Kind =
        std::variant<FieldSetOperation, FlagSetOperation, SetAddOperation, SetRemoveOperation,
                     MapPutOperation, MapRemoveOperation, AddSetAddOperation>;

    template <typename K>
    requires std::is_constructible_v<Kind, K &&> CrdtOperation(K &&kind)
        : m_kind(std::forward<K>(kind))
    {}

    const Kind &kind() const { return m_kind; }
    template <typename K> const K *as() const { return std::get_if<K>(&m_kind); }
    /// The JSON "type": "field_set", "flag_set", "set_add", "set_remove", "map_put", "map_remove",
    /// "add_set_add".
    std::string_view typeName() const;
    /// The operation's own stamp; null for "map_put" and "add_set_add".
    const Hlc *hlc() const;

    /// "type" first, then the kind's members, then "hlc" for the kinds that have one.
    nlohmann::ordered_json toJson() const;
    /// The text `BoundedJson::dump` gives for `toJson()`, byte for byte, written without building
    /// the tree: the change log stores every received change's operation as this text.
    std::string toJsonText() const;
    /// Decodes by "type"; an unknown text fails with "Unknown operation type: " and the text.
    static Result<CrdtOperation> fromJson(const nlohmann::ordered_json &json);
    /// Decodes a wire operation: on the envelope-only wire a "hlc" or "tombstone_hlc" is refused,
    /// on the older wire it must equal the envelope's stamp; the result carries the envelope's
    /// stamp.
    static Result<CrdtOperation> fromWireJson(const nlohmann::ordered_json &json,
                                              const Hlc &envelope, bool envelopeOnly);

private:
    Kind m_kind;
};

} // namespace zavro
