#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zavro {

/// Builds the JSON form of a row record: the camel-case field names as keys in field order,
/// date-times as integer milliseconds since the epoch, booleans as JSON booleans and absent
/// optionals as null. A secret field is written as `secretMask` whatever its value, so no JSON
/// form of a row ever carries a secret.
class RecordJsonWriter
{
public:
    RecordJsonWriter();
    ~RecordJsonWriter();
    RecordJsonWriter(const RecordJsonWriter &) = delete;
    RecordJsonWriter &operator=(const RecordJsonWriter &) = delete;

    RecordJsonWriter &field(std::string_view name, const std::string &value);
    RecordJsonWriter &field(std::string_view name, std::int64_t value);
    RecordJsonWriter &field(std::string_view name, double value);
    RecordJsonWriter &field(std::string_view name, bool value);
    RecordJsonWriter &field(std::string_view name, const DbDateTime &value);
    template <typename T>
    RecordJsonWriter &field(std::string_view name, const std::optional<T> &value)
    {
        if (!value)
            return null(name);
        return field(name, *value);
    }
    RecordJsonWriter &secret(std::string_view name, const std::string &value);
    RecordJsonWriter &secret(std::string_view name, const std::optional<std::string> &value);

    nlohmann::ordered_json json() const;

private:
    RecordJsonWriter &null(std::string_view name);
    std::unique_ptr<nlohmann::ordered_json> m_json;
};

/// Reads a JSON form back into a record's fields. Every key must be there; null is accepted only
/// for optional fields; 3.0 is no integer; a date-time is integer milliseconds and reads as UTC.
/// The first failure sticks and names its key. A secret field reads whatever the form holds,
/// which is the mask for a form this program wrote.
class RecordJsonReader
{
public:
    explicit RecordJsonReader(const nlohmann::ordered_json &json);

    RecordJsonReader &field(std::string_view name, std::string &value);
    RecordJsonReader &field(std::string_view name, std::int64_t &value);
    RecordJsonReader &field(std::string_view name, double &value);
    RecordJsonReader &field(std::string_view name, bool &value);
    RecordJsonReader &field(std::string_view name, DbDateTime &value);
    RecordJsonReader &field(std::string_view name, std::optional<std::string> &value);
    RecordJsonReader &field(std::string_view name, std::optional<std::int64_t> &value);
    RecordJsonReader &field(std::string_view name, std::optional<bool> &value);
    RecordJsonReader &field(std::string_view name, std::optional<DbDateTime> &value);
    RecordJsonReader &secret(std::string_view name, std::string &value)
    {
        return field(name, value);
    }
    RecordJsonReader &secret(std::string_view name, std::optional<std::string> &value)
    {
        return field(name, value);
    }

    template <typename T> Result<T> finish(T record) const
    {
        if (m_failure)
            return *m_failure;
        return record;
    }

private:
    // The value under `name`, or null after recording why there is none usable.
    const nlohmann::ordered_json *find(std::string_view name, bool nullable);
    void fail(std::string_view name, std::string_view expected);

    const nlohmann::ordered_json &m_json;
    std::optional<Failure> m_failure;
};

/// The JSON form of a record whose fields `fields(record, visitor)` lists, for the writer and
/// the reader alike: one list serves both directions. The writer is a template parameter so that
/// its JSON result is only looked at where the template is used, beside `json.hpp`; clang checks
/// a non-dependent expression of the incomplete JSON type already here.
template <typename Record, typename Fields, typename Writer = RecordJsonWriter>
auto writeRecordJson(const Record &record, const Fields &fields)
{
    Writer writer;
    fields(record, writer);
    return writer.json();
}

template <typename Record, typename Fields>
Result<Record> readRecordJson(const nlohmann::ordered_json &json, const Fields &fields)
{
    Record record;
    RecordJsonReader reader(json);
    fields(record, reader);
    return reader.finish(std::move(record));
}

} // namespace zavro

/// Defines `Record::toJson` and `Record::fromJson` over one field list (see writeRecordJson);
/// every row record has both, and they differ only in the record and its list. Use it inside
/// namespace zavro, where the record is declared.
#define ZAVRO_RECORD_JSON_FORMS(Record, fields)                                                    \
    nlohmann::ordered_json Record::toJson() const                                                  \
    {                                                                                              \
        return writeRecordJson(*this, fields);                                                     \
    }                                                                                              \
    Result<Record> Record::fromJson(const nlohmann::ordered_json &json)                            \
    {                                                                                              \
        return readRecordJson<Record>(json, fields);                                               \
    }
