#pragma once

#include "core/platform/key_value_store.h"

#include <map>

namespace zavro {

/// A key-value store in memory, for tests. Writes can be made to fail.
class InMemoryKeyValueStore final : public KeyValueStore
{
public:
    InMemoryKeyValueStore() = default;
    explicit InMemoryKeyValueStore(std::map<std::string, std::string> values)
        : m_values(std::move(values))
    {}

    std::optional<std::string> getString(std::string_view key) const override;
    QCoro::Task<Result<void>> setString(std::string key, std::string value) override;
    QCoro::Task<Result<void>> remove(std::string key) override;

    /// While set, every write and removal answers this failure and changes nothing.
    void failWritesWith(std::optional<Failure> failure) { m_writeFailure = std::move(failure); }
    const std::map<std::string, std::string> &values() const { return m_values; }

private:
    std::map<std::string, std::string> m_values;
    std::optional<Failure> m_writeFailure;
};

} // namespace zavro
