#pragma once

#include "core/stream/stream.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"

#include <functional>
#include <optional>

namespace zavro {

class EntityVisibilityDao;

/// The device's entity visibility decisions in the database. Main thread only.
class EntityVisibilityRepositoryImpl final : public EntityVisibilityRepository
{
public:
    /// `personalEntity` names the signed-in user's personal entity (may give none).
    EntityVisibilityRepositoryImpl(EntityVisibilityDao &dao,
                                   std::function<std::optional<std::string>()> personalEntity);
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

private:
    void startWatching();

    EntityVisibilityDao &m_dao;
    std::function<std::optional<std::string>()> m_personalEntity;
    BehaviorSubject<std::set<std::string>> m_visible{std::set<std::string>{}};
    BehaviorSubject<std::set<std::string>> m_visibleUnfiltered{std::set<std::string>{}};
    Subscription m_rows;
};

} // namespace zavro
