#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

/// The platform's credential store for secrets. Every call is asynchronous and reports a failure
/// instead of falling back to anything stored in clear. Main thread only.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    /// False for a stand-in that forgets everything when the process ends (no keychain was
    /// reachable). Secrets kept elsewhere must not be moved into such a store: the move would
    /// delete the only lasting copy.
    virtual bool keepsSecretsAcrossRuns() const { return true; }

    /// The stored secret, none when the key is absent, or the failure of the platform store.
    virtual QCoro::Task<Result<std::optional<std::string>>> read(std::string key) = 0;
    virtual QCoro::Task<Result<void>> write(std::string key, std::string value) = 0;
    /// Deleting an absent key succeeds.
    virtual QCoro::Task<Result<void>> remove(std::string key) = 0;
};

} // namespace zavro
