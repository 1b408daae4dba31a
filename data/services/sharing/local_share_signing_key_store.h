#pragma once

#include "domain/features/sharing/share_signing_key_store.h"

#include "core/log/zavro_logger.h"

#include <memory>

namespace zavro {

class SecureStore;
class ZavroDb;

/// The signing keys in the platform's secure store, each under "share_signing_key_" + the
/// organisation id as {"key_id", "key"}; never in clear anywhere. Keys an earlier installation
/// kept in the user settings table are moved by the migration at open; `clear` still removes any
/// such row so a sign-out leaves no key behind. An index entry lists the organisations with a
/// key, since the secure store cannot list its entries. Process-lifetime; main thread only.
class LocalShareSigningKeyStore final : public ShareSigningKeyStore
{
public:
    /// Names the index of organisations with a key; no organisation id can make it.
    static constexpr const char *indexKey = "share_signing_keys.index";

    LocalShareSigningKeyStore(std::shared_ptr<SecureStore> store, std::shared_ptr<ZavroDb> db = {});

    QCoro::Task<Result<std::optional<ShareSigningKey>>> read(std::string orgId) override;
    QCoro::Task<Result<void>> write(ShareSigningKey key) override;
    QCoro::Task<Result<void>> remove(std::string orgId) override;
    QCoro::Task<Result<void>> clear() override;

private:
    QCoro::Task<Result<std::vector<std::string>>> readIndex();
    QCoro::Task<Result<void>> writeIndex(std::vector<std::string> orgIds);

    std::shared_ptr<SecureStore> m_store;
    std::shared_ptr<ZavroDb> m_db;
    ZavroLogger m_logger{"LocalShareSigningKeyStore"};
};

} // namespace zavro
