/*
 * Reads typed values by key from either a document's registers or a plain JSON object, under one
 * set of rules. Strict and lenient reads all start at value(), which picks the source and turns
 * null into absent; they part ways only on a value of the wrong kind. Integer reads share
 * jsonInt64 for the range check. The free functions at the end cover flags, sets and time stamps,
 * which are not registers.
 */
#include "domain/crdt/document_field_reader.h"

#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zavro {

using Json = nlohmann::ordered_json;

// Only the address of the object is kept, so it must outlive the reader. An object of another JSON
// kind is accepted, and every key then reads as absent.
DocumentFieldReader::DocumentFieldReader(const Json &object, std::string where)
    : m_object(&object), m_where(std::move(where))
{}

DocumentFieldReader::DocumentFieldReader(const CrdtDocument &document)
    : m_document(&document), m_where(document.type + " " + document.id)
{}

// The pointer leads into the source itself, not to a copy, so it must not be kept beyond the
// source's life.
const Json *DocumentFieldReader::value(std::string_view key) const
{
    const Json *found = nullptr;
    if (m_document) {
        if (const auto *reg = m_document->fields.find(key))
            found = &reg->value.get();
    } else if (m_object && m_object->is_object()) {
        const auto it = m_object->find(key);
        if (it != m_object->end())
            found = &*it;
    }
    return found && !found->is_null() ? found : nullptr;
}

Failure DocumentFieldReader::typeError(std::string_view key, const char *expected) const
{
    return Failure::decoding("Type error: " + std::string{key} + " of " + m_where + " is not " +
                             expected);
}

Result<std::optional<std::string>> DocumentFieldReader::strictText(std::string_view key) const
{
    const auto *v = value(key);
    if (!v)
        return std::optional<std::string>{};
    if (!v->is_string())
        return typeError(key, "a text");
    return std::optional<std::string>{v->get<std::string>()};
}

Result<std::optional<std::int64_t>> DocumentFieldReader::strictInt(std::string_view key) const
{
    const auto *v = value(key);
    if (!v)
        return std::optional<std::int64_t>{};
    const auto n = jsonInt64(*v);
    if (!n)
        return typeError(key, "a 64-bit integer");
    return std::optional<std::int64_t>{*n};
}

// Integers pass too: a stored 75 reads as 75.0.
Result<std::optional<double>> DocumentFieldReader::strictNumber(std::string_view key) const
{
    const auto *v = value(key);
    if (!v)
        return std::optional<double>{};
    if (!v->is_number())
        return typeError(key, "a number");
    return std::optional<double>{v->get<double>()};
}

std::optional<std::string> DocumentFieldReader::lenientText(std::string_view key) const
{
    const auto *v = value(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::int64_t> DocumentFieldReader::lenientInt(std::string_view key) const
{
    const auto *v = value(key);
    return v ? jsonInt64(*v) : std::nullopt;
}

std::optional<double> DocumentFieldReader::lenientNumber(std::string_view key) const
{
    const auto *v = value(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> jsonInt64(const Json &value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    // An unsigned value needs its own check, since a plain conversion of 9223372036854775808 would
    // not fit and could come out negative.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    return value.get<std::int64_t>();
}

std::optional<std::int64_t> jsonTruncatedInt(const Json &value)
{
    // Integers take the exact path first; through a double, 9007199254740993 would lose its last
    // digit.
    if (const auto n = jsonInt64(value))
        return n;
    if (!value.is_number_float())
        return std::nullopt;
    // Truncation turns 2.9 into 2 and -2.9 into -2.
    const double real = std::trunc(value.get<double>());
    // A cast of a value past 64 bits is undefined; such a number is as unusable as no number.
    if (!std::isfinite(real) || real >= 9223372036854775807.0 || real < -9223372036854775807.0)
        return std::nullopt;
    // As a double the bound literal rounds to 2^63, hence `>=` above but `<` below: 2^63 does not
    // fit, while -2^63 does.
    return static_cast<std::int64_t>(real);
}

// A stored false wins over a fallback of true; only a missing flag uses the fallback.
bool documentFlag(const CrdtDocument &document, std::string_view key, bool fallback)
{
    const auto *flag = document.flags.find(key);
    return flag ? flag->value : fallback;
}

std::vector<std::string> documentSetElements(const CrdtDocument &document, std::string_view key)
{
    const auto *set = document.sets.find(key);
    return set ? set->elements() : std::vector<std::string>{};
}

std::chrono::system_clock::time_point documentCreationTime(const CrdtDocument &document)
{
    return timeFromEpochMillis(document.meta.createdAt.millis);
}

std::chrono::system_clock::time_point documentUpdateTime(const CrdtDocument &document)
{
    return timeFromEpochMillis(document.meta.updatedAt.millis);
}

} // namespace zavro
