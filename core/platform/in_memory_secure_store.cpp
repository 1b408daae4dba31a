/*
 * Secrets live in a plain map, and each call first looks at the failure set for its direction, so
 * a refused call leaves the map as it was.
 */
#include "core/platform/in_memory_secure_store.h"

namespace zavro {

// The failures are returned as copies: QCoro 0.8 moves from an lvalue given to co_return.

QCoro::Task<Result<std::optional<std::string>>> InMemorySecureStore::read(std::string key)
{
    if (m_readFailure)
        co_return Result<std::optional<std::string>>(*m_readFailure);
    const auto it = m_values.find(key);
    // An absent key is a success holding no value, so callers can tell it from a failed read.
    if (it == m_values.end())
        co_return std::optional<std::string>{};
    co_return std::optional<std::string>{it->second};
}

QCoro::Task<Result<void>> InMemorySecureStore::write(std::string key, std::string value)
{
    if (m_writeFailure)
        co_return Result<void>(*m_writeFailure);
    m_values[std::move(key)] = std::move(value);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> InMemorySecureStore::remove(std::string key)
{
    if (m_writeFailure)
        co_return Result<void>(*m_writeFailure);
    // Erasing an absent key does nothing, so the removal still succeeds.
    m_values.erase(key);
    co_return Result<void>{};
}

} // namespace zavro
