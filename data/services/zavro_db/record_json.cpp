/*
 * Writes a record's fields into an ordered JSON object and reads them back, both through chained
 * calls. The writer replaces secrets with a mask and stores date-times as epoch milliseconds. The
 * reader keeps the first failure it meets; from then on lookups find nothing, so a caller can
 * chain all fields and check once at the end. Values taken before a failure stay set, so the
 * record is usable only when no failure was recorded.
 */
#include "data/services/zavro_db/record_json.h"

#include "data/services/zavro_db/record_text.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>

namespace zavro {

namespace {

// Drops the offset and anything below a millisecond, cutting toward zero: 1500 microseconds give
// 1, and -1500 give -1. A local date-time therefore reads back as UTC for the same instant.
std::int64_t epochMillisecondsOf(const DbDateTime &value)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(value.instant.time_since_epoch())
        .count();
}

} // namespace

// Starting from an empty object makes a writer without fields yield {} and not null.
RecordJsonWriter::RecordJsonWriter() : m_json(std::make_unique<nlohmann::ordered_json>())
{
    *m_json = nlohmann::ordered_json::object();
}

RecordJsonWriter::~RecordJsonWriter() = default;

// Fields keep the order of their first write; writing a name again replaces the value in its old
// place.
RecordJsonWriter &RecordJsonWriter::field(std::string_view name, const std::string &value)
{
    (*m_json)[std::string(name)] = value;
    return *this;
}
RecordJsonWriter &RecordJsonWriter::field(std::string_view name, std::int64_t value)
{
    (*m_json)[std::string(name)] = value;
    return *this;
}
RecordJsonWriter &RecordJsonWriter::field(std::string_view name, double value)
{
    (*m_json)[std::string(name)] = value;
    return *this;
}
RecordJsonWriter &RecordJsonWriter::field(std::string_view name, bool value)
{
    (*m_json)[std::string(name)] = value;
    return *this;
}
RecordJsonWriter &RecordJsonWriter::field(std::string_view name, const DbDateTime &value)
{
    (*m_json)[std::string(name)] = epochMillisecondsOf(value);
    return *this;
}
// The value is deliberately unnamed and never looked at, so even an empty secret shows the mask.
// Reading the key back gives the mask, not the secret.
RecordJsonWriter &RecordJsonWriter::secret(std::string_view name, const std::string &)
{
    (*m_json)[std::string(name)] = std::string(secretMask);
    return *this;
}
// Absence stays visible as null, while a present secret is masked like a plain one.
RecordJsonWriter &RecordJsonWriter::secret(std::string_view name,
                                           const std::optional<std::string> &value)
{
    if (!value)
        return null(name);
    return secret(name, *value);
}
RecordJsonWriter &RecordJsonWriter::null(std::string_view name)
{
    (*m_json)[std::string(name)] = nullptr;
    return *this;
}

// Returns a copy, so later writes do not change a result already handed out.
nlohmann::ordered_json RecordJsonWriter::json() const
{
    return *m_json;
}

RecordJsonReader::RecordJsonReader(const nlohmann::ordered_json &json) : m_json(json)
{
    // This failure is set before the first field is read, so the lookups never touch a value that
    // is not an object.
    if (!m_json.is_object())
        m_failure = Failure::decoding("A record's JSON form is not an object");
}

// A later mismatch does not replace the first failure, which names the key where reading went
// wrong.
void RecordJsonReader::fail(std::string_view name, std::string_view expected)
{
    if (!m_failure)
        m_failure = Failure::decoding("The JSON key " + std::string(name) + " does not hold " +
                                      std::string(expected));
}

// Gives the value or null; on null the plain reads leave the caller's variable as it was. A
// missing key is a failure even when null would be allowed, so a record has to carry its empty
// fields explicitly.
const nlohmann::ordered_json *RecordJsonReader::find(std::string_view name, bool nullable)
{
    if (m_failure)
        return nullptr;
    const auto it = m_json.find(name);
    if (it == m_json.end()) {
        m_failure = Failure::decoding("A record's JSON form lacks the key " + std::string(name));
        return nullptr;
    }
    if (it->is_null()) {
        if (!nullable)
            fail(name, "a value");
        return nullptr;
    }
    return &*it;
}

RecordJsonReader &RecordJsonReader::field(std::string_view name, std::string &value)
{
    if (const auto *found = find(name, false)) {
        if (found->is_string())
            value = found->get<std::string>();
        else
            fail(name, "text");
    }
    return *this;
}

RecordJsonReader &RecordJsonReader::field(std::string_view name, std::int64_t &value)
{
    if (const auto *found = find(name, false)) {
        // The library keeps unsigned integers apart, and one above the signed maximum would wrap
        // to a negative number. 9223372036854775807 is accepted, 9223372036854775808 is refused,
        // and so is 3.0, which is not an integer type.
        const bool fits =
            found->is_number_integer() &&
            (!found->is_number_unsigned() ||
             found->get<std::uint64_t>() <=
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
        if (fits)
            value = found->get<std::int64_t>();
        else
            fail(name, "an integer");
    }
    return *this;
}

RecordJsonReader &RecordJsonReader::field(std::string_view name, double &value)
{
    if (const auto *found = find(name, false)) {
        // Integers are numbers too, so a whole value written as 3 reads as 3.0.
        if (found->is_number())
            value = found->get<double>();
        else
            fail(name, "a number");
    }
    return *this;
}

RecordJsonReader &RecordJsonReader::field(std::string_view name, bool &value)
{
    if (const auto *found = find(name, false)) {
        if (found->is_boolean())
            value = found->get<bool>();
        else
            fail(name, "a boolean");
    }
    return *this;
}

RecordJsonReader &RecordJsonReader::field(std::string_view name, DbDateTime &value)
{
    std::int64_t milliseconds = 0;
    const bool before = !m_failure;
    field(name, milliseconds);
    // The integer read returns the reader, not a success flag, so the failure state tells whether
    // the milliseconds are real. 1500 becomes 1.5 seconds after the epoch, in UTC.
    if (before && !m_failure)
        value = DbDateTime::utc(DbInstant{std::chrono::milliseconds{milliseconds}});
    return *this;
}

namespace {

// Reads an optional field: null is none, anything else goes through the plain read.
template <typename T>
void readOptional(RecordJsonReader &reader, const nlohmann::ordered_json &json,
                  std::string_view name, std::optional<T> &value)
{
    // Only a null that is present means none. A missing key or a form that is not an object falls
    // through to the plain read, which records or keeps the failure.
    const auto it = json.is_object() ? json.find(name) : json.end();
    if (it != json.end() && it->is_null()) {
        value.reset();
        return;
    }
    T plain{};
    // Going through the reader's own overload for T applies the same type and range checks as a
    // required field.
    reader.field(name, plain);
    value = plain;
}

} // namespace

RecordJsonReader &RecordJsonReader::field(std::string_view name, std::optional<std::string> &value)
{
    readOptional(*this, m_json, name, value);
    return *this;
}
RecordJsonReader &RecordJsonReader::field(std::string_view name, std::optional<std::int64_t> &value)
{
    readOptional(*this, m_json, name, value);
    return *this;
}
RecordJsonReader &RecordJsonReader::field(std::string_view name, std::optional<bool> &value)
{
    readOptional(*this, m_json, name, value);
    return *this;
}
// Null stays none here and does not turn into the epoch, which is what a stored 0 means.
RecordJsonReader &RecordJsonReader::field(std::string_view name, std::optional<DbDateTime> &value)
{
    readOptional(*this, m_json, name, value);
    return *this;
}

} // namespace zavro
