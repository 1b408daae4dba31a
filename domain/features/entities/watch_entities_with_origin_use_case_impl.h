#pragma once

#include "domain/features/entities/watch_entities_with_origin_use_case.h"
#include "domain/features/entity_hub/entity_visibility_record.h"

#include <memory>
#include <optional>

namespace zavro {

class EntityVisibilityRepository;
class WatchEntitiesUseCase;
class WatchMembershipHintUseCase;
struct MembershipHint;

/// The origin of `entity`: none for the inbox; the recorder box through which this device chose
/// it; else the organisation the membership hint files it under, or the entity's own
/// organisation. A later record, recorder or organisation with the same key wins.
EntityOrigin resolveEntityOrigin(const Entity &entity,
                                 const std::vector<EntityVisibilityRecord> &records,
                                 const std::vector<KnownRecorder> &recorders,
                                 const std::optional<MembershipHint> &hint);

/// Combines the entity list with this device's visibility decisions, its known recorders and the
/// cloud's membership hint. Each call builds its own pipeline. Main thread only.
class WatchEntitiesWithOriginUseCaseImpl final : public WatchEntitiesWithOriginUseCase
{
public:
    WatchEntitiesWithOriginUseCaseImpl(std::shared_ptr<WatchEntitiesUseCase> entities,
                                       std::shared_ptr<EntityVisibilityRepository> visibility,
                                       std::shared_ptr<WatchMembershipHintUseCase> hint);
    Stream<Result<std::vector<EntityWithOrigin>>> call() override;

private:
    std::shared_ptr<WatchEntitiesUseCase> m_entities;
    std::shared_ptr<EntityVisibilityRepository> m_visibility;
    std::shared_ptr<WatchMembershipHintUseCase> m_hint;
};

} // namespace zavro
