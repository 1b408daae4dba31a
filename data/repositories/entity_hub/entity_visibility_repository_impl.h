#pragma once

#include "core/stream/stream.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"

#include <chrono>
#include <functional>
#include <optional>

namespace zavro {

class EntityVisibilityDao;
struct AuthState;

/// The device's entity visibility decisions in the database. Main thread only.
class EntityVisibilityRepositoryImpl final : public EntityVisibilityRepository
{
public:
    /// `authStates` names the signed-in user's personal entity: the latest one seen stays left
    /// out of the filtered views after a sign-out, until an account with another one signs in.
    /// `now` is the clock every write is stamped with.
    EntityVisibilityRepositoryImpl(EntityVisibilityDao &dao,
                                   Stream<std::optional<AuthState>> authStates,
                                   std::function<std::chrono::system_clock::time_point()> now =
                                       std::chrono::system_clock::now);
    ~EntityVisibilityRepositoryImpl() override;

    Stream<std::set<std::string>> watchVisibleEntityIds() override;
    Stream<std::set<std::string>> watchVisibleEntityIdsUnfiltered() override;
    QCoro::Task<Result<std::vector<std::string>>>
    filterUndecided(std::vector<std::string> entityIds) override;
    QCoro::Task<Result<void>> markVisibleFromDizuvorare(std::string displayName,
                                                        std::string entityId) override;
    QCoro::Task<Result<void>> removeEntries(std::vector<std::string> entityIds) override;
    Stream<std::vector<EntityVisibilityRecord>> watchAll() override;
    Stream<std::vector<KnownRecorder>> watchKnownRecorders() override;
    QCoro::Task<Result<void>> recordDecisions(std::vector<EntityDecision> decisions) override;
    QCoro::Task<Result<void>> setStatus(std::string entityId,
                                        EntityVisibilityStatus status) override;
    QCoro::Task<Result<RecorderConnectResult>>
    recordRecorderConnect(std::string recorderId, std::string displayName,
                          std::vector<std::string> entityIds) override;
    QCoro::Task<Result<void>> wipeLocalState() override;

private:
    void startWatching();
    void publishVisible();

    EntityVisibilityDao &m_dao;
    std::function<std::chrono::system_clock::time_point()> m_now;
    /// The latest personal entity id seen; none until a signed-in account names one.
    BehaviorSubject<std::optional<std::string>> m_personal{std::optional<std::string>{}};
    std::optional<std::set<std::string>> m_lastVisible;
    /// Unseeded: a listener gets its first set once the table has answered.
    BehaviorSubject<std::set<std::string>> m_visible;
    BehaviorSubject<std::set<std::string>> m_visibleUnfiltered;
    Subscription m_auth;
    Subscription m_rows;
};

} // namespace zavro
