#pragma once

#include "domain/features/sharing/guest_live_ref_repository.h"

#include "core/log/zavro_logger.h"

#include <memory>

namespace zavro {

class GuestLiveRefDao;
class SecureStore;

/// The borrowed live streams over `GuestLiveRefDao`. The DAO keeps each guest key in the secure
/// store; this repository keeps the share token there too, under a name of its own made from
/// the row's key, and leaves its column empty. A token an older version left in the column is
/// read as it is and moved to the store. Removing a row removes both secrets. Main thread only.
class GuestLiveRefRepositoryImpl final : public GuestLiveRefRepository
{
public:
    GuestLiveRefRepositoryImpl(std::shared_ptr<GuestLiveRefDao> dao,
                               std::shared_ptr<SecureStore> secureStore);

    /// "guest_live_share_v1:" and the three key values, each percent-encoded, joined by "/".
    static std::string shareKeyName(const std::string &ownSessionId, const std::string &boxHost,
                                    const std::string &boxSessionId);

    QCoro::Task<Result<std::vector<GuestLiveRef>>> getAll() override;
    QCoro::Task<Result<std::vector<GuestLiveRef>>> getForSession(std::string ownSessionId) override;
    Stream<std::vector<GuestLiveRef>> watchForSession(std::string ownSessionId) override;
    QCoro::Task<Result<void>> save(GuestLiveRef ref) override;
    QCoro::Task<Result<void>> remove(std::string boxHost, std::string boxSessionId,
                                     std::string ownSessionId) override;
    QCoro::Task<Result<std::int64_t>>
    removeStale(std::chrono::system_clock::time_point now) override;

private:
    std::shared_ptr<GuestLiveRefDao> m_dao;
    std::shared_ptr<SecureStore> m_secureStore;
    ZavroLogger m_logger{"GuestLiveRefRepositoryImpl"};
};

} // namespace zavro
