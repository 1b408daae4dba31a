/*
 * Decides whether a raw JSON change may go on to be decoded, checking in a fixed order: the
 * required keys, the stamp and its node id, the drift against the receiver's clock, the other
 * envelope fields, and last the operation. The first check that fails settles the reason code, so
 * moving a check changes what callers are told. Later steps lean on earlier ones: a key is indexed
 * only once its presence is known, and text is read only once its JSON type is. The parsed stamps
 * reach the caller only on acceptance.
 */
#include "crdt/wire/wire_change_validator.h"

#include "core/format/ascii.h"
#include "crdt/clock/hlc.h"
#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// The size is written out by hand: raising it without adding an entry would leave an empty view at
// the end, and an empty type would then count as known.
constexpr std::array<std::string_view, 11> documentTypes = {
    "collection",           "entity",  "roster_slot",    "scene",
    "scene_tag_definition", "session", "session_action", "tactics_board",
    "tag_category",         "theme",   "video",
};

// A child map that only holds documents of one type.
std::optional<std::string_view> requiredChildType(std::string_view map)
{
    if (map == "scenes")
        return "scene";
    if (map == "sessionActions")
        return "session_action";
    if (map == "tacticsBoards")
        return "tactics_board";
    // Other maps ask for no particular type, so validMapPut takes a document of any known type
    // there.
    return std::nullopt;
}

bool isAsciiAlnum(char c)
{
    return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Exactly 13 digits ":" 6 digits ":" and a non-empty node id without ":", the whole text.
bool matchesCanonicalStamp(std::string_view text)
{
    // The shortest stamp has 13 + 1 + 6 + 1 + 1 = 22 characters, so the length test also keeps the
    // fixed indexes 13 and 20 in range.
    if (text.size() < 22 || text[13] != ':' || text[20] != ':')
        return false;
    for (std::size_t i = 0; i < 20; ++i) {
        if (i != 13 && !isAsciiDigit(text[i]))
            return false;
    }
    // The node id starts at index 21 and is not empty after the length test; a further colon
    // anywhere in it refuses the stamp.
    return text.find(':', 21) == std::string_view::npos;
}

// 1 to 128 ASCII characters: a letter or digit, then letters, digits, "_" or "-". The whole text
// must match: a trailing line break is not part of a node id.
bool matchesNodeId(std::string_view text)
{
    if (text.empty() || text.size() > 128 || !isAsciiAlnum(text[0]))
        return false;
    for (const char c : text.substr(1)) {
        if (!isAsciiAlnum(c) && c != '_' && c != '-')
            return false;
    }
    return true;
}

// Takes a stamp only if parsing it and printing it again gives the same text. A clock value thus
// has one accepted spelling, which lets validate compare stamps as JSON strings.
std::optional<Hlc> parseCanonicalHlc(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto &text = value.get_ref<const std::string &>();
    if (!matchesCanonicalStamp(text))
        return std::nullopt;
    auto parsed = Hlc::parse(text);
    if (!parsed || parsed->toString() != text)
        return std::nullopt;
    return std::move(parsed).value();
}

bool hasString(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && !it->get_ref<const std::string &>().empty();
}

// Presence alone counts: a JSON null passes, so a field_set may carry null as its value.
bool has(const Json &object, const char *key)
{
    return object.find(key) != object.end();
}

bool validMapPut(const Json &operation)
{
    if (!hasString(operation, "map") || !hasString(operation, "key"))
        return false;
    const auto document = operation.find("document");
    if (document == operation.end() || !document->is_object())
        return false;
    // A document is filed under its own id: key "a" with a document whose id is "b" is refused.
    if (!hasString(*document, "id") || (*document)["id"] != operation["key"])
        return false;
    const auto type = document->find("type");
    if (type == document->end() || !type->is_string())
        return false;
    const auto &typeText = type->get_ref<const std::string &>();
    if (!WireChangeValidator::isKnownDocumentType(typeText))
        return false;
    // A "scene" put into "tacticsBoards" fails here although its type is a known one.
    const auto required = requiredChildType(operation["map"].get_ref<const std::string &>());
    return !required || *required == typeText;
}

// Empty when the operation is valid, else its reason code.
std::optional<std::string> validateOperation(const Json &operation)
{
    // A missing or non-text type gets the same code as an unlisted one; "invalid_operation" is
    // left for a listed type whose members are wrong.
    const auto typeIt = operation.find("type");
    if (typeIt == operation.end() || !typeIt->is_string())
        return "unknown_operation";
    const auto &type = typeIt->get_ref<const std::string &>();
    bool valid = false;
    if (type == "field_set")
        valid = hasString(operation, "field") && has(operation, "value");
    else if (type == "flag_set")
        valid = hasString(operation, "flag") && operation.contains("value") &&
                operation["value"].is_boolean();
    else if (type == "set_add" || type == "set_remove")
        valid = hasString(operation, "set") && hasString(operation, "element");
    else if (type == "map_put")
        valid = validMapPut(operation);
    else if (type == "map_remove")
        valid = hasString(operation, "map") && hasString(operation, "key");
    else if (type == "add_set_add")
        valid =
            hasString(operation, "set") && hasString(operation, "id") && has(operation, "element");
    else
        return "unknown_operation";
    if (!valid)
        return "invalid_operation";
    return std::nullopt;
}

} // namespace

bool WireChangeValidator::isKnownDocumentType(const std::string &type)
{
    for (const auto known : documentTypes) {
        if (known == type)
            return true;
    }
    return false;
}

WireValidationResult WireChangeValidator::validate(const Json &change, std::int64_t nowMs,
                                                   std::int64_t envelopeOnly)
{
    WireChangeClocks clocks;
    return validate(change, nowMs, envelopeOnly, clocks);
}

WireValidationResult WireChangeValidator::validate(const Json &change, std::int64_t nowMs,
                                                   std::int64_t envelopeOnly,
                                                   WireChangeClocks &clocks)
{
    if (!change.is_object())
        return WireValidationResult::refuse("invalid_change");
    // The const operator[] of nlohmann::json must not meet a missing key, so presence is settled
    // here for the indexing below.
    for (const char *key : {"hlc", "node_id", "created_at", "owner_id", "document_id",
                            "document_type", "operation"}) {
        if (!has(change, key))
            return WireValidationResult::refuse("invalid_change");
    }
    const Json &hlcJson = change["hlc"];
    auto hlc = parseCanonicalHlc(hlcJson);
    if (!hlc)
        return WireValidationResult::refuse("invalid_hlc");

    const Json &nodeId = change["node_id"];
    if (!nodeId.is_string() || nodeId.get_ref<const std::string &>() != hlc->nodeId)
        return WireValidationResult::refuse("node_id_mismatch");
    // Both ids are equal by now, so this test covers "node_id" too. The stamp pattern itself bars
    // only a colon in that part.
    if (!matchesNodeId(hlc->nodeId))
        return WireValidationResult::refuse("invalid_node_id");

    // Wide arithmetic: nowMs comes from the caller's clock and may sit anywhere in 64 bits.
    if (static_cast<__int128>(hlc->millis) > static_cast<__int128>(nowMs) + maxClockDriftMs)
        return WireValidationResult::refuse("future_hlc", true);

    // Checked for its form only: this stamp is compared neither with the clock nor with "node_id".
    auto createdAt = parseCanonicalHlc(change["created_at"]);
    if (!createdAt)
        return WireValidationResult::refuse("invalid_created_at");
    if (!change["owner_id"].is_string())
        return WireValidationResult::refuse("invalid_change");
    if (!hasString(change, "document_id"))
        return WireValidationResult::refuse("invalid_change");
    const Json &documentType = change["document_type"];
    if (!documentType.is_string() ||
        !isKnownDocumentType(documentType.get_ref<const std::string &>()))
        return WireValidationResult::refuse("invalid_change");
    const Json &operation = change["operation"];
    if (!operation.is_object())
        return WireValidationResult::refuse("invalid_change");

    // With the flag at 1 or more, a stamp inside the operation is refused even if it equals the
    // envelope's. Below that it may be present, but has to match the envelope's exactly.
    for (const char *key : {"hlc", "tombstone_hlc"}) {
        const auto it = operation.find(key);
        if (it == operation.end())
            continue;
        if (envelopeOnly >= 1)
            return WireValidationResult::refuse("operation_hlc_forbidden");
        if (*it != hlcJson)
            return WireValidationResult::refuse("operation_hlc_mismatch");
    }
    if (auto reason = validateOperation(operation))
        return WireValidationResult::refuse(std::move(*reason));
    // Written after the last check, so a refused change leaves the caller's clocks untouched.
    clocks.hlc = std::move(*hlc);
    clocks.createdAt = std::move(*createdAt);
    return WireValidationResult::accept();
}

} // namespace zavro
