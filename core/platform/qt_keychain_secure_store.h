#pragma once

#include "core/platform/secure_store.h"

#include <optional>
#include <string>

namespace zavro {

/// The secure store over the platform keychain (macOS Keychain, the Secret Service on Linux)
/// through QtKeychain, under one service name. The library's clear-text fallback stays off: when
/// no keychain is reachable every call fails. Main thread only.
class QtKeychainSecureStore final : public SecureStore
{
public:
    static constexpr const char *defaultService = "Zavro";

    explicit QtKeychainSecureStore(std::string service = defaultService);

    /// The failure a job's error code (a `QKeychain::Error`) stands for, naming the key, never
    /// the secret: PermissionDenied when the user or the desktop turned the keychain down (a
    /// prompt to unlock it or to create a new keyring cancelled, access refused), NotAvailable
    /// without a keychain on this desktop, Unknown for anything else a backend reports (some
    /// report a dismissed prompt that way). None for no error and for a missing entry, which is
    /// an answer, not a failure.
    static std::optional<Failure> failureOfError(int keychainError, const char *action,
                                                 const std::string &key,
                                                 const std::string &errorText);

    QCoro::Task<Result<std::optional<std::string>>> read(std::string key) override;
    QCoro::Task<Result<void>> write(std::string key, std::string value) override;
    QCoro::Task<Result<void>> remove(std::string key) override;

private:
    std::string m_service;
};

} // namespace zavro
