#pragma once

#include "crdt/clock/hlc.h"

#include "core/json/bounded_json.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace zavro {

/// Strict readers for CRDT JSON: a member of the wrong JSON kind fails with a decoding failure that
/// names the key. Integers and reals stay apart: 75.0 is not an integer.
Result<std::string> readText(const nlohmann::ordered_json &object, const char *key);
/// Absent or null is nothing; any other non-text fails.
Result<std::optional<std::string>> readOptionalText(const nlohmann::ordered_json &object,
                                                    const char *key);
/// Where a document hangs: the optional "entity_id", "parent_document_id" and "parent_map" that a
/// change and a document's meta both carry.
struct DocumentPlacement
{
    std::optional<std::string> entityId;
    std::optional<std::string> parentDocumentId;
    std::optional<std::string> parentMap;
};
Result<DocumentPlacement> readDocumentPlacement(const nlohmann::ordered_json &object);
Result<bool> readBool(const nlohmann::ordered_json &object, const char *key);
Result<std::int64_t> readStrictInt(const nlohmann::ordered_json &object, const char *key);
/// A text member read with `Hlc::parse`.
Result<Hlc> readHlc(const nlohmann::ordered_json &object, const char *key);
/// A JSON text read with `Hlc::parse`.
Result<Hlc> hlcFromJson(const nlohmann::ordered_json &value, const char *what);

/// Deepest nesting of arrays and objects in `value` (a scalar is 0), measured without recursion.
/// Readers of peer data refuse values past `maxJsonDepth`, since every recursive walk over them
/// (decoding, sorting, writing) would otherwise overflow the stack on a hostile input. Text read
/// through `BoundedJson::parse` never gets past it; the check stays for values built in memory.
std::size_t jsonDepth(const nlohmann::ordered_json &value, std::size_t stopAt);
inline constexpr std::size_t maxJsonDepth = JsonLimits::defaultMaxDepth;

/// Appends `text` as a JSON string, exactly as `BoundedJson::dump` writes it.
void appendJsonText(std::string &out, std::string_view text);
/// Appends `value` as `BoundedJson::dump` writes it; a text without building a second copy.
void appendJsonValue(std::string &out, const nlohmann::ordered_json &value);
/// Appends the stamp's text as a JSON string, the same way.
void appendJsonStamp(std::string &out, const Hlc &hlc);

/// Appends a member without looking for an existing key: callers write each key once, and the
/// lookup of a plain insertion would make large objects quadratic.
void appendMember(nlohmann::ordered_json &object, std::string key, nlohmann::ordered_json value);
/// An empty JSON object.
nlohmann::ordered_json emptyObject();
/// An empty JSON object with room for `members` members. An object's members cannot move (their
/// keys are const), so each growth of its storage copies every member deeply: objects whose
/// size is known are built in one allocation.
nlohmann::ordered_json emptyObject(std::size_t members);

} // namespace zavro
