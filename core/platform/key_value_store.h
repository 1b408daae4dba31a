#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The platform's preferences: text values under text keys. Reads come from the store's loaded
/// copy and answer at once; writes reach the platform asynchronously and report whether they were
/// stored. Main thread only. Never holds secrets: those go to the SecureStore.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    /// The stored text, or none when the key is absent (or holds no text).
    virtual std::optional<std::string> getString(std::string_view key) const = 0;
    virtual QCoro::Task<Result<void>> setString(std::string key, std::string value) = 0;
    /// Removing an absent key succeeds.
    virtual QCoro::Task<Result<void>> remove(std::string key) = 0;
};

} // namespace zavro
