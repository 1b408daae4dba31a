#pragma once

#include "core/platform/secure_store.h"

#include <map>
#include <memory>

namespace zavro {

/// A secure store in memory: in tests it stands in for the platform's keychain; at start-up,
/// made with `forThisRunOnly`, it holds secrets when no keychain can be reached, and says so.
/// Reads and writes can be made to fail.
class InMemorySecureStore final : public SecureStore
{
public:
    InMemorySecureStore() = default;
    static std::shared_ptr<InMemorySecureStore> forThisRunOnly()
    {
        auto store = std::make_shared<InMemorySecureStore>();
        store->m_thisRunOnly = true;
        return store;
    }
    bool keepsSecretsAcrossRuns() const override { return !m_thisRunOnly; }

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
    bool m_thisRunOnly = false;
};

} // namespace zavro
