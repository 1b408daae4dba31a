/*
 * Converts the seven operation kinds to and from JSON. Both public decoders check their input
 * first and then share one decoder, which picks the kind by its "type" text and takes the stamp
 * either from the JSON or from the caller. Encoding exists twice, as a tree and as direct text,
 * and the two must keep the same member names and order. A kind added to the variant fails to
 * compile until each visit handles it, but nothing forces a branch in the decoder, where it would
 * end as an unknown type.
 */
#include "crdt/operations/crdt_operation.h"

#include "core/json/bounded_json.h"
#include "core/variant/overloaded.h"
#include "crdt/document/crdt_document.h"
#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// Reads the kind's stamp: `override` on the wire (the envelope's), else the "hlc" member.
Result<Hlc> stampOf(const nlohmann::ordered_json &json, const Hlc *override)
{
    // A given stamp is taken without looking at the JSON, so an operation without "hlc" still
    // decodes.
    if (override != nullptr)
        return *override;
    return readHlc(json, "hlc");
}

// Carries two texts through one result; which is which depends on the order of the keys passed to
// `readTwoTexts`.
struct Texts
{
    std::string first;
    std::string second;
};

// Reads in the given order and stops at the first failure, so when both members are wrong only the
// first is named.
Result<Texts> readTwoTexts(const nlohmann::ordered_json &json, const char *first,
                           const char *second)
{
    auto a = readText(json, first);
    if (!a)
        return a.failure();
    auto b = readText(json, second);
    if (!b)
        return b.failure();
    return Texts{std::move(a).value(), std::move(b).value()};
}

// Shared by `fromJson`, which passes no stamp, and `fromWireJson`, which passes the envelope's.
// Members a kind does not use are ignored: an "hlc" inside a map_put given to `fromJson` is
// dropped without an error.
Result<CrdtOperation> decode(const nlohmann::ordered_json &json, const Hlc *stampOverride)
{
    if (!json.is_object())
        return Failure::decoding("operation is not an object");
    const auto typeIt = json.find("type");
    if (typeIt == json.end() || !typeIt->is_string())
        return Failure::decoding("operation type is not a text");
    const auto &type = typeIt->get_ref<const std::string &>();

    if (type == "field_set") {
        auto field = readText(json, "field");
        if (!field)
            return field.failure();
        auto hlc = stampOf(json, stampOverride);
        if (!hlc)
            return hlc.failure();
        // A missing "value" is read as null, so {"type": "field_set", "field": "a"} with a valid
        // stamp sets "a" to null and does not fail.
        const auto value = json.find("value");
        return CrdtOperation(FieldSetOperation{
            std::move(field).value(), value == json.end() ? JsonValue{} : JsonValue{*value},
            std::move(hlc).value()});
    }
    if (type == "flag_set") {
        auto flag = readText(json, "flag");
        if (!flag)
            return flag.failure();
        // Unlike a field's value, this one is required and must be a real boolean: a missing
        // member, null or 1 fails.
        auto value = readBool(json, "value");
        if (!value)
            return value.failure();
        auto hlc = stampOf(json, stampOverride);
        if (!hlc)
            return hlc.failure();
        return CrdtOperation(
            FlagSetOperation{std::move(flag).value(), value.value(), std::move(hlc).value()});
    }
    // Both kinds have the same members, so they are read together and told apart only when the
    // result is built.
    if (type == "set_add" || type == "set_remove") {
        auto texts = readTwoTexts(json, "set", "element");
        if (!texts)
            return texts.failure();
        auto hlc = stampOf(json, stampOverride);
        if (!hlc)
            return hlc.failure();
        auto [set, element] = std::move(texts).value();
        if (type == "set_add")
            return CrdtOperation(
                SetAddOperation{std::move(set), std::move(element), std::move(hlc).value()});
        return CrdtOperation(
            SetRemoveOperation{std::move(set), std::move(element), std::move(hlc).value()});
    }
    if (type == "map_put") {
        auto texts = readTwoTexts(json, "map", "key");
        if (!texts)
            return texts.failure();
        // No stamp is read for this kind, even when the caller passes one: the change supplies it
        // when the operation is applied.
        const auto documentJson = json.find("document");
        if (documentJson == json.end() || !documentJson->is_object())
            return Failure::decoding("document is not an object");
        // The child document is decoded in full here, so a malformed child fails the whole
        // operation with the child's own failure.
        auto document = CrdtDocument::fromJson(*documentJson);
        if (!document)
            return document.failure();
        auto [map, key] = std::move(texts).value();
        return CrdtOperation(
            MapPutOperation{std::move(map), std::move(key),
                            std::make_shared<const CrdtDocument>(std::move(document).value())});
    }
    if (type == "map_remove") {
        auto texts = readTwoTexts(json, "map", "key");
        if (!texts)
            return texts.failure();
        auto hlc = stampOf(json, stampOverride);
        if (!hlc)
            return hlc.failure();
        auto [map, key] = std::move(texts).value();
        return CrdtOperation(
            MapRemoveOperation{std::move(map), std::move(key), std::move(hlc).value()});
    }
    if (type == "add_set_add") {
        auto texts = readTwoTexts(json, "set", "id");
        if (!texts)
            return texts.failure();
        // Null is refused here to keep the rule that an add-only element is never null; a
        // field_set accepts the same value. This kind reads no stamp either.
        const auto element = json.find("element");
        if (element == json.end() || element->is_null())
            return Failure::decoding("element is missing or null");
        auto [set, id] = std::move(texts).value();
        return CrdtOperation(
            AddSetAddOperation{std::move(set), std::move(id), JsonValue{*element}});
    }
    // The comparison is exact, so "Field_Set" ends here too.
    return Failure::decoding("Unknown operation type: " + type);
}

} // namespace

std::string_view CrdtOperation::typeName() const
{
    // These texts must match the ones `decode` compares with, or an encoded operation could not be
    // read back. They are literals, so the returned view outlives the operation.
    return std::visit(Overloaded{
                          [](const FieldSetOperation &) { return "field_set"; },
                          [](const FlagSetOperation &) { return "flag_set"; },
                          [](const SetAddOperation &) { return "set_add"; },
                          [](const SetRemoveOperation &) { return "set_remove"; },
                          [](const MapPutOperation &) { return "map_put"; },
                          [](const MapRemoveOperation &) { return "map_remove"; },
                          [](const AddSetAddOperation &) { return "add_set_add"; },
                      },
                      m_kind);
}

// The pointer leads into this operation and must not be kept after the operation is destroyed or
// assigned to.
const Hlc *CrdtOperation::hlc() const
{
    // The return types are spelled out because a visit needs the same type from each lambda, and a
    // bare nullptr would deduce another one.
    return std::visit(Overloaded{
                          [](const FieldSetOperation &op) -> const Hlc * { return &op.hlc; },
                          [](const FlagSetOperation &op) -> const Hlc * { return &op.hlc; },
                          [](const SetAddOperation &op) -> const Hlc * { return &op.hlc; },
                          [](const SetRemoveOperation &op) -> const Hlc * { return &op.hlc; },
                          [](const MapPutOperation &) -> const Hlc * { return nullptr; },
                          [](const MapRemoveOperation &op) -> const Hlc * { return &op.hlc; },
                          [](const AddSetAddOperation &) -> const Hlc * { return nullptr; },
                      },
                      m_kind);
}

nlohmann::ordered_json CrdtOperation::toJson() const
{
    // Every kind writes exactly four members. A field_set has "type", "field", "value" and "hlc";
    // a map_put has no stamp but has "type", "map", "key" and "document".
    auto json = emptyObject(4);
    appendMember(json, "type", std::string{typeName()});
    std::visit(Overloaded{
                   [&](const FieldSetOperation &op) {
                       appendMember(json, "field", op.field);
                       appendMember(json, "value", op.value.get());
                   },
                   [&](const FlagSetOperation &op) {
                       appendMember(json, "flag", op.flag);
                       appendMember(json, "value", op.value);
                   },
                   [&](const SetAddOperation &op) {
                       appendMember(json, "set", op.set);
                       appendMember(json, "element", op.element);
                   },
                   [&](const SetRemoveOperation &op) {
                       appendMember(json, "set", op.set);
                       appendMember(json, "element", op.element);
                   },
                   [&](const MapPutOperation &op) {
                       appendMember(json, "map", op.map);
                       appendMember(json, "key", op.key);
                       // A null document is written as JSON null, which `decode` refuses because
                       // it wants an object. `toJsonText` has to make the same choice.
                       appendMember(json, "document",
                                    op.document ? op.document->toJson() : nlohmann::ordered_json());
                   },
                   [&](const MapRemoveOperation &op) {
                       appendMember(json, "map", op.map);
                       appendMember(json, "key", op.key);
                   },
                   [&](const AddSetAddOperation &op) {
                       appendMember(json, "set", op.set);
                       appendMember(json, "id", op.id);
                       appendMember(json, "element", op.element.get());
                   },
               },
               m_kind);
    // Asking `hlc()` keeps the choice of stamped kinds in one place for both encoders.
    if (const Hlc *stamp = hlc())
        appendMember(json, "hlc", stamp->toString());
    return json;
}

// Setting the flag "done" gives {"type":"flag_set","flag":"done","value":true,"hlc":"..."},
// without spaces. A member added, renamed or moved in `toJson` must change here as well, or the
// two encodings drift apart.
std::string CrdtOperation::toJsonText() const
{
    // The members in the order toJson appends them.
    std::string out;
    // Only a starting capacity; longer texts grow the string as usual.
    out.reserve(128);
    out += "{\"type\":";
    appendJsonText(out, typeName());
    // The comma can always come first because "type" is already written. Keys are copied without
    // escaping, so pass only plain literals.
    const auto member = [&](const char *key) {
        out += ",\"";
        out += key;
        out += "\":";
    };
    std::visit(Overloaded{
                   [&](const FieldSetOperation &op) {
                       member("field");
                       appendJsonText(out, op.field);
                       member("value");
                       // The value can be of any JSON kind, so it goes through the general writer;
                       // names and elements are known to be texts.
                       appendJsonValue(out, op.value.get());
                   },
                   [&](const FlagSetOperation &op) {
                       member("flag");
                       appendJsonText(out, op.flag);
                       member("value");
                       out += op.value ? "true" : "false";
                   },
                   [&](const SetAddOperation &op) {
                       member("set");
                       appendJsonText(out, op.set);
                       member("element");
                       appendJsonText(out, op.element);
                   },
                   [&](const SetRemoveOperation &op) {
                       member("set");
                       appendJsonText(out, op.set);
                       member("element");
                       appendJsonText(out, op.element);
                   },
                   [&](const MapPutOperation &op) {
                       member("map");
                       appendJsonText(out, op.map);
                       member("key");
                       appendJsonText(out, op.key);
                       member("document");
                       // The child's text is pasted in unchanged, so equality with the dumped tree
                       // depends on the child's own two encoders agreeing.
                       out += op.document ? op.document->toJsonText() : "null";
                   },
                   [&](const MapRemoveOperation &op) {
                       member("map");
                       appendJsonText(out, op.map);
                       member("key");
                       appendJsonText(out, op.key);
                   },
                   [&](const AddSetAddOperation &op) {
                       member("set");
                       appendJsonText(out, op.set);
                       member("id");
                       appendJsonText(out, op.id);
                       member("element");
                       appendJsonValue(out, op.element.get());
                   },
               },
               m_kind);
    if (const Hlc *stamp = hlc()) {
        member("hlc");
        appendJsonStamp(out, *stamp);
    }
    out += '}';
    return out;
}

Result<CrdtOperation> CrdtOperation::fromJson(const nlohmann::ordered_json &json)
{
    // Decoding copies values recursively; a value built in memory may nest past what the reader
    // lets through, and ends here.
    if (auto shallow = BoundedJson::checkDepth(json, maxJsonDepth); !shallow)
        return shallow.failure();
    // With no stamp passed in, each stamped kind must carry a valid "hlc" of its own.
    return decode(json, nullptr);
}

// The envelope's stamp is copied into the operation, so the result does not depend on `envelope`
// staying alive.
Result<CrdtOperation> CrdtOperation::fromWireJson(const nlohmann::ordered_json &json,
                                                  const Hlc &envelope, bool envelopeOnly)
{
    if (!json.is_object())
        return Failure::decoding("operation is not an object");
    // Runs before decoding and for each kind, so even a map_put, which has no stamp of its own, is
    // refused for a wrong one. `decode` never looks at "tombstone_hlc", so this is the only place
    // where it is checked.
    for (const char *key : {"hlc", "tombstone_hlc"}) {
        const auto it = json.find(key);
        if (it == json.end())
            continue;
        // Presence alone is enough to fail, even when the member is null or equals the envelope's
        // stamp.
        if (envelopeOnly)
            return Failure::decoding("Operation HLC is forbidden on the negotiated wire.");
        // The kind is tested first because `get_ref` throws on anything but a text. The comparison
        // is between texts, so the stamp must be spelled exactly as `toString` writes it.
        if (!it->is_string() || it->get_ref<const std::string &>() != envelope.toString())
            return Failure::decoding("The operation HLC does not match the envelope HLC.");
    }
    // Every stamped kind takes exactly the envelope's stamp, present in the operation or not.
    return decode(json, &envelope);
}

} // namespace zavro
