#pragma once

#include "core/platform/secure_store.h"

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

    QCoro::Task<Result<std::optional<std::string>>> read(std::string key) override;
    QCoro::Task<Result<void>> write(std::string key, std::string value) override;
    QCoro::Task<Result<void>> remove(std::string key) override;

private:
    std::string m_service;
};

} // namespace zavro
