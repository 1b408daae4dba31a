/*
 * Turns values and lists of values into the pieces a statement or a diagnostic text needs, and
 * gives result rows lookup by column name. The list helpers work on positional `?` marks, so the
 * number of marks must equal the number of bound values. padSqlList keeps the two equal by growing
 * the list itself before it asks sqlPlaceholders for the marks.
 */
#include "data/services/zavro_db/sql_value.h"

#include <algorithm>
#include <stdexcept>

namespace zavro {

std::string sqlValueText(const SqlValue &value)
{
    struct Visitor
    {
        std::string operator()(SqlNull) const { return "NULL"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        // Prints six decimals, so 0.5 becomes "0.500000" and 0.0000001 becomes "0.000000"; the
        // text cannot be read back as the exact value.
        std::string operator()(double v) const { return std::to_string(v); }
        std::string operator()(const std::string &v) const { return v; }
        std::string operator()(const SqlBlob &v) const
        {
            // Appended piecewise: GCC 12 warns falsely on "<" + std::to_string(...).
            std::string text = "<";
            text += std::to_string(v.size());
            text += " bytes>";
            return text;
        }
    };
    return std::visit(Visitor{}, value);
}

SqlRow::SqlRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqlValue> values)
    : m_names(std::move(names)), m_values(std::move(values))
{}

const SqlValue *SqlRow::find(std::string_view name) const
{
    const auto &names = *m_names;
    // Stops at the shorter of the two lists. If two columns share a name, the first one wins. The
    // returned pointer points into this row.
    for (std::size_t i = 0; i < names.size() && i < m_values.size(); ++i) {
        if (names[i] == name)
            return &m_values[i];
    }
    return nullptr;
}

bool SqlRow::operator==(const SqlRow &other) const
{
    return *m_names == *other.m_names && m_values == other.m_values;
}

std::string sqlPlaceholders(std::size_t count)
{
    std::string marks;
    if (count == 0)
        return marks;
    // One mark per value and a comma between them: 3 values need 5 characters. Zero has returned
    // already, since 0 * 2 - 1 would wrap around.
    marks.reserve(count * 2 - 1);
    marks += '?';
    for (std::size_t i = 1; i < count; ++i)
        marks += ",?";
    return marks;
}

std::string padSqlList(SqlArgs &values)
{
    if (values.empty())
        return {};
    std::size_t size = 1;
    // 5 values grow to 8 and 4 stay 4. 512 stay 512, but 513 become 1024, which is more than
    // sqlVariableLimit.
    while (size < values.size())
        size *= 2;
    values.reserve(size);
    while (values.size() < size)
        values.push_back(values.back());
    return sqlPlaceholders(size);
}

std::vector<SqlArgs> chunkSqlArgs(const SqlArgs &values, std::size_t reserved, std::size_t limit)
{
    // Keeps the subtraction below from reaching zero or wrapping around, and with it the division
    // by chunkSize.
    if (reserved >= limit)
        throw std::invalid_argument("a statement reserving every variable cannot bind a list");
    const std::size_t chunkSize = limit - reserved;
    std::vector<SqlArgs> chunks;
    // Division rounded up: 2000 values at a limit of 999 with none reserved give 3 chunks, of 999,
    // 999 and 2.
    chunks.reserve((values.size() + chunkSize - 1) / chunkSize);
    for (std::size_t start = 0; start < values.size(); start += chunkSize) {
        const auto end = std::min(values.size(), start + chunkSize);
        chunks.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(start),
                            values.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

std::string quoteSqlIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace zavro
