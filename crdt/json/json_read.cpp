/*
 * Pulls typed members out of JSON objects and writes JSON text straight into a caller's string.
 * The readers look a member up by key and test its JSON kind before extracting it, so a mismatch
 * comes back as a failure instead of an exception from the JSON library. The writers copy plain
 * text between quotes and hand everything else to the dump, and both ways must give the same
 * bytes. The object helpers work on the member storage directly, and nothing is kept between
 * calls.
 */
#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

// Gives null both for a missing key and for a value that is not an object, so callers handle the
// two alike. The pointer leads into `object` and holds only while that stays alive and unchanged.
const nlohmann::ordered_json *member(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Key "value" with kind "a boolean" gives "value is not a boolean".
Failure wrongKind(const char *key, const char *kind)
{
    return Failure::decoding(std::string{key} + " is not " + kind);
}

} // namespace

Result<std::string> readText(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = member(object, key);
    if (value == nullptr || !value->is_string())
        return wrongKind(key, "a text");
    return value->get<std::string>();
}

Result<std::optional<std::string>> readOptionalText(const nlohmann::ordered_json &object,
                                                    const char *key)
{
    const auto *value = member(object, key);
    // Success with an empty optional: {} and {"entity_id": null} end here, while {"entity_id": 5}
    // fails below.
    if (value == nullptr || value->is_null())
        return std::optional<std::string>{};
    if (!value->is_string())
        return wrongKind(key, "a text or null");
    return std::optional<std::string>{value->get<std::string>()};
}

Result<DocumentPlacement> readDocumentPlacement(const nlohmann::ordered_json &object)
{
    auto entityId = readOptionalText(object, "entity_id");
    if (!entityId)
        return entityId.failure();
    auto parentDocumentId = readOptionalText(object, "parent_document_id");
    if (!parentDocumentId)
        return parentDocumentId.failure();
    auto parentMap = readOptionalText(object, "parent_map");
    if (!parentMap)
        return parentMap.failure();
    // All three members have the same type, so a changed order here would compile and silently
    // swap them.
    return DocumentPlacement{std::move(entityId).value(), std::move(parentDocumentId).value(),
                             std::move(parentMap).value()};
}

Result<bool> readBool(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = member(object, key);
    if (value == nullptr || !value->is_boolean())
        return wrongKind(key, "a boolean");
    return value->get<bool>();
}

Result<std::int64_t> readStrictInt(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = member(object, key);
    // 75.0 is a real, not an integer; an unsigned past the signed range is refused as well.
    if (value == nullptr || !value->is_number_integer())
        return wrongKind(key, "an integer");
    // A non-negative number may be held as unsigned, and the integer test above accepts that too.
    // 9223372036854775807 passes; 9223372036854775808 is refused, since the signed conversion
    // below would turn it into a negative number.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return wrongKind(key, "an integer in range");
    return value->get<std::int64_t>();
}

// `what` only names the value when it is not a text. A text that does not parse returns the
// failure of `Hlc::parse` as it is.
Result<Hlc> hlcFromJson(const nlohmann::ordered_json &value, const char *what)
{
    if (!value.is_string())
        return wrongKind(what, "an HLC text");
    return Hlc::parse(value.get_ref<const std::string &>());
}

Result<Hlc> readHlc(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = member(object, key);
    if (value == nullptr)
        return wrongKind(key, "an HLC text");
    return hlcFromJson(*value, key);
}

std::size_t jsonDepth(const nlohmann::ordered_json &value, std::size_t stopAt)
{
    return BoundedJson::depth(value, stopAt);
}

namespace {

/// Printable ASCII without quote or backslash: the dump writes it as it is.
bool isPlainText(std::string_view text)
{
    // The cast makes bytes of multi-byte UTF-8 compare as 0x80 and above whether or not char is
    // signed. An empty text counts as plain and is written as two quotes.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
    });
}

} // namespace

void appendJsonText(std::string &out, std::string_view text)
{
    // Anything but plain text (escapes, other UTF-8, invalid bytes) goes through the dump itself.
    if (!isPlainText(text)) {
        out += BoundedJson::dump(nlohmann::ordered_json(std::string{text}));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void appendJsonValue(std::string &out, const nlohmann::ordered_json &value)
{
    if (value.is_string())
        appendJsonText(out, value.get_ref<const std::string &>());
    else
        out += BoundedJson::dump(value);
}

void appendJsonStamp(std::string &out, const Hlc &hlc)
{
    // Digits and colons are plain: only the node id can need the dump.
    if (!isPlainText(hlc.nodeId)) {
        // The whole stamp is escaped as one text, which relies on `toString` and `appendTo`
        // spelling it alike.
        appendJsonText(out, hlc.toString());
        return;
    }
    out += '"';
    hlc.appendTo(out);
    out += '"';
}

void appendMember(nlohmann::ordered_json &object, std::string key, nlohmann::ordered_json value)
{
    // `get_ref` throws unless `object` already is a JSON object, so start from `emptyObject` and
    // not from a default value, which is null. A key appended twice is stored twice.
    object.get_ref<nlohmann::ordered_json::object_t &>().emplace_back(std::move(key),
                                                                      std::move(value));
}

nlohmann::ordered_json emptyObject()
{
    return nlohmann::ordered_json::object();
}

nlohmann::ordered_json emptyObject(std::size_t members)
{
    auto object = nlohmann::ordered_json::object();
    // Only sets capacity: the object still has no members, and appending more than `members` works
    // at the cost of another growth.
    object.get_ref<nlohmann::ordered_json::object_t &>().reserve(members);
    return object;
}

} // namespace zavro
