/*
 * Pairs each listed entity with the origin it came from. Nested combineLatest steps bring the
 * entity list, the membership hint, the visibility records and the known recorders into one
 * function, which calls resolveEntityOrigin for each entity with the latest values. A failed
 * entity list passes on as that failure, with no origins worked out. The result ends in a replayed
 * stream, so a listener need not wait for the four inputs.
 */
#include "domain/features/entities/watch_entities_with_origin_use_case_impl.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/account/membership_hint.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/box/recorder_id.h"
#include "domain/features/entities/replayed_stream.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include <map>
#include <utility>

namespace zavro {

namespace {

using EntitiesWithOrigin = Result<std::vector<EntityWithOrigin>>;

// Carries both visibility streams as one value, so the final combineLatest only has to join two
// pairs.
struct Decisions
{
    std::vector<EntityVisibilityRecord> records;
    std::vector<KnownRecorder> recorders;
};

struct OriginInputs
{
    Result<std::vector<Entity>> entities;
    std::optional<MembershipHint> hint;
};

} // namespace

EntityOrigin resolveEntityOrigin(const Entity &entity,
                                 const std::vector<EntityVisibilityRecord> &records,
                                 const std::vector<KnownRecorder> &recorders,
                                 const std::optional<MembershipHint> &hint)
{
    // Settled before any lookup, so neither a record nor a hint that carries the inbox id can give
    // it an origin.
    if (entity.id == inboxEntityId)
        return NoOrigin{};
    const EntityVisibilityRecord *record = nullptr;
    // The record's status plays no part here: a hidden record still names the recorder it came
    // through.
    for (const auto &candidate : records) {
        if (candidate.entityId == entity.id)
            record = &candidate;
    }
    // An absent and an empty recorder id both count as no recorder, and the search goes on to the
    // organisations.
    if (record && record->firstSeenViaRecorderId && !record->firstSeenViaRecorderId->empty()) {
        const auto &recorderId = *record->firstSeenViaRecorderId;
        std::optional<std::string> name;
        for (const auto &recorder : recorders) {
            if (recorder.recorderId == recorderId)
                name = recorder.displayName;
        }
        // The fallback name is built from the id when no known recorder matched, so the origin
        // stays a recorder even if the box is missing from that list.
        return RecorderOrigin{recorderId, name ? *name : fallbackRecorderName(recorderId)};
    }
    // An entity filed under "A" and then "B" in the hint gets "B". One the hint does not file, or
    // a missing hint, leaves this unset and the entity's own organisation is used.
    std::optional<std::string> orgName;
    if (hint) {
        for (const auto &org : hint->organizations) {
            for (const auto &member : org.entities) {
                if (member.id == entity.id)
                    orgName = org.name;
            }
        }
    }
    return OrgOrigin{orgName ? *orgName : entity.organization};
}

WatchEntitiesWithOriginUseCaseImpl::WatchEntitiesWithOriginUseCaseImpl(
    std::shared_ptr<WatchEntitiesUseCase> entities,
    std::shared_ptr<EntityVisibilityRepository> visibility,
    std::shared_ptr<WatchMembershipHintUseCase> hint)
    : m_entities(std::move(entities)), m_visibility(std::move(visibility)), m_hint(std::move(hint))
{}

Stream<Result<std::vector<EntityWithOrigin>>> WatchEntitiesWithOriginUseCaseImpl::call()
{
    auto decisions = combineLatest(m_visibility->watchAll(), m_visibility->watchKnownRecorders(),
                                   [](const std::vector<EntityVisibilityRecord> &records,
                                      const std::vector<KnownRecorder> &recorders) {
                                       return Decisions{records, recorders};
                                   });
    auto inputs = combineLatest(
        m_entities->call(), m_hint->call(),
        [](const Result<std::vector<Entity>> &entities, const std::optional<MembershipHint> &hint) {
            return OriginInputs{entities, hint};
        });
    auto combined = combineLatest(
        std::move(inputs), std::move(decisions),
        [](const OriginInputs &inputs, const Decisions &decisions) -> EntitiesWithOrigin {
            // Passing the failure on lets listeners tell a failed list from an empty one.
            if (!inputs.entities)
                return inputs.entities.failure();
            std::vector<EntityWithOrigin> listed;
            listed.reserve(inputs.entities->size());
            for (const auto &entity : *inputs.entities) {
                listed.push_back({entity, resolveEntityOrigin(entity, decisions.records,
                                                              decisions.recorders, inputs.hint)});
            }
            return listed;
        });
    return replayed<EntitiesWithOrigin>(std::move(combined),
                                        EntitiesWithOrigin(std::vector<EntityWithOrigin>{}));
}

} // namespace zavro
