#include "core/platform/in_memory_key_value_store.h"

namespace zavro {

// The failures are returned as copies: QCoro 0.8 moves from an lvalue given to co_return.

std::optional<std::string> InMemoryKeyValueStore::getString(std::string_view key) const
{
    const auto it = m_values.find(std::string(key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

QCoro::Task<Result<void>> InMemoryKeyValueStore::setString(std::string key, std::string value)
{
    if (m_writeFailure)
        co_return Result<void>(*m_writeFailure);
    m_values[std::move(key)] = std::move(value);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> InMemoryKeyValueStore::remove(std::string key)
{
    if (m_writeFailure)
        co_return Result<void>(*m_writeFailure);
    m_values.erase(key);
    co_return Result<void>{};
}

} // namespace zavro
