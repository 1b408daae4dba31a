#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/sql_value.h"

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zavro {

/// One column value of a change record (a table's `...Companion`): absent, or present with a
/// value. On insert an absent column takes its SQL default (or NULL); on update it keeps its
/// stored value. A nullable column's slot holds a `std::optional`, so "present NULL" is a value.
template <typename T> class ColumnSlot
{
public:
    ColumnSlot() = default;
    ColumnSlot(T value) : m_value(std::move(value)) {} // NOLINT: a value is a present slot
    static ColumnSlot absent() { return {}; }

    bool isPresent() const { return m_value.has_value(); }
    /// Only valid when present.
    const T &value() const { return *m_value; }
    bool operator==(const ColumnSlot &) const = default;

private:
    std::optional<T> m_value;
};

/// A present column of a change record, by SQL name. Names point to constant declarations.
struct ColumnValue
{
    std::string_view column;
    SqlValue value;
    bool operator==(const ColumnValue &) const = default;
};

/// The present columns of a change record, in column order: what `toColumns` gives.
using ColumnValues = std::vector<ColumnValue>;

namespace detail {

template <typename T> struct IsOptional : std::false_type
{
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type
{
};

template <typename T> Result<SqlValue> encodeColumn(const T &value)
{
    if constexpr (std::is_same_v<T, DbDateTime>)
        return toSqlValue(value);
    else
        return SqlValue{toSqlValue(value)};
}

} // namespace detail

/// Appends a present slot to `columns`; an absent slot adds nothing. Fails only when the value
/// cannot be stored (a local date-time whose offset has seconds).
template <typename T>
Result<void> putColumn(ColumnValues &columns, std::string_view column, const ColumnSlot<T> &slot)
{
    if (!slot.isPresent())
        return {};
    if constexpr (detail::IsOptional<T>::value) {
        if (!slot.value().has_value()) {
            columns.push_back({column, SqlNull{}});
            return {};
        }
        auto encoded = detail::encodeColumn(*slot.value());
        if (!encoded)
            return encoded.failure();
        columns.push_back({column, std::move(encoded).value()});
    } else {
        auto encoded = detail::encodeColumn(slot.value());
        if (!encoded)
            return encoded.failure();
        columns.push_back({column, std::move(encoded).value()});
    }
    return {};
}

} // namespace zavro
