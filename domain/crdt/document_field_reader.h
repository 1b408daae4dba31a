#pragma once

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The reading rules every reader of shared documents follows. A key is absent when nothing or
/// null is stored under it. Strict reads fail on a value of another kind (a type error for the
/// whole document); lenient reads count such a value as absent. Integers and reals stay apart:
/// 75.0 is not an integer, and an integer beyond 64 bits is out of range.
class DocumentFieldReader
{
public:
    /// Reads the members of one JSON object (a register's map, a video entry); `where` names it in
    /// failures ("video entry 3 of session_x").
    DocumentFieldReader(const nlohmann::ordered_json &object, std::string where);
    /// Reads the registers of a document.
    explicit DocumentFieldReader(const CrdtDocument &document);

    /// The value under `key`, none when absent or null.
    const nlohmann::ordered_json *value(std::string_view key) const;

    Result<std::optional<std::string>> strictText(std::string_view key) const;
    Result<std::optional<std::int64_t>> strictInt(std::string_view key) const;
    Result<std::optional<double>> strictNumber(std::string_view key) const;
    std::optional<std::string> lenientText(std::string_view key) const;
    std::optional<std::int64_t> lenientInt(std::string_view key) const;
    std::optional<double> lenientNumber(std::string_view key) const;

private:
    Failure typeError(std::string_view key, const char *expected) const;

    const nlohmann::ordered_json *m_object = nullptr;
    const CrdtDocument *m_document = nullptr;
    std::string m_where;
};

/// A JSON integer as 64 bits; none for a real, another kind, or an unsigned value past 64 bits.
std::optional<std::int64_t> jsonInt64(const nlohmann::ordered_json &value);
/// A JSON number truncated towards zero; none for a non-number or one that does not fit 64 bits.
std::optional<std::int64_t> jsonTruncatedInt(const nlohmann::ordered_json &value);

/// The flag under `key`, `fallback` when the document has none.
bool documentFlag(const CrdtDocument &document, std::string_view key, bool fallback = false);
/// The present elements of the OR-set `key`, in order; empty when there is none.
std::vector<std::string> documentSetElements(const CrdtDocument &document, std::string_view key);
/// The wall-clock time of the document's creation stamp.
std::chrono::system_clock::time_point documentCreationTime(const CrdtDocument &document);
std::chrono::system_clock::time_point documentUpdateTime(const CrdtDocument &document);

} // namespace zavro
