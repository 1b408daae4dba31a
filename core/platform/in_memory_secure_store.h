#pragma once

#include "core/platform/secure_store.h"

#include <map>

namespace zavro {

/// A secure store in memory, for tests. Reads and writes can be made to fail.
class InMemorySecureStore final : public SecureStore
{
public:
    QCoro::Task<Result<std::optional<std::string>>> read(std::string key) override;
    QCoro::Task<Result<void>> write(std::string key, std::string value) override;
    QCoro::Task<Result<void>> remove(std::string key) override;

    /// While set, every read answers this failure.
    void failReadsWith(std::optional<Failure> failure) { m_readFailure = std::move(failure); }
    /// While set, every write and deletion answers this failure and changes nothing.
    void failWritesWith(std::optional<Failure> failure) { m_writeFailure = std::move(failure); }
    const std::map<std::string, std::string> &values() const { return m_values; }

private:
    std::map<std::string, std::string> m_values;
    std::optional<Failure> m_readFailure;
    std::optional<Failure> m_writeFailure;
};

} // namespace zavro
