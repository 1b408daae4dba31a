/*
 * Decides from a box's health answer, the account session and the recorder trust whether the
 * bearer may go to the box, and from that which document types the box relays. recorderRelayScope
 * turns the verdict of boxAcceptsBearer into a scope, and relaysRecorderType looks a type up in
 * the list of that scope. Nothing is cached here, so a scope obtained earlier does not follow
 * later changes of health, session or trust.
 */
#include "domain/features/sync/recorder_relay_scope.h"

#include "domain/documents/action/session_action_document.h"
#include "domain/documents/collection/collection_document.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"
#include "domain/documents/tactics/tactics_board_document.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/documents/tag_definition/tag_definition_document.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/box/recorder_trust.h"

#include <algorithm>
#include <array>

namespace zavro {

namespace {

constexpr std::array<std::string_view, 2> communityTypes = {SessionKeys::type, EntityKeys::type};
// Holds both community types as well, so moving from Community to Pro adds types and takes none
// away.
constexpr std::array<std::string_view, 8> proTypes = {
    SessionKeys::type,    SessionActionKeys::type, EntityKeys::type,        SceneKeys::type,
    CollectionKeys::type, TagCategoryKeys::type,   TagDefinitionKeys::type, TacticsBoardKeys::type};

bool contains(const auto &list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

std::string recorderRelayScopeText(RecorderRelayScope scope)
{
    return scope == RecorderRelayScope::Pro ? "RecorderRelayScope.pro"
                                            : "RecorderRelayScope.community";
}

bool relaysRecorderType(std::string_view documentType, RecorderRelayScope scope)
{
    return scope == RecorderRelayScope::Pro ? contains(proTypes, documentType)
                                            : contains(communityTypes, documentType);
}

bool boxAcceptsBearer(const RecorderHealth *health, const ServerAuthSession *session,
                      const RecorderTrust &trust)
{
    // The null tests come first because the steps below dereference both pointers.
    if (!session || !health || health->mode != RecorderMode::Pro)
        return false;
    // An empty recorder id is refused before the trust is asked, so it cannot count as confirmed.
    if (health->recorderId.empty() || !trust.confirmsRecorder(health->recorderId))
        return false;
    if (!health->authorizedOrgIds.empty()) {
        // Empty ids are skipped, otherwise an empty entry on both sides would pass for a shared
        // organisation.
        for (const auto &org : session->allOrgIds())
            if (!org.empty() && contains(health->authorizedOrgIds, org))
                return true;
    }
    // A box that lists organisations but shares none still gets the entity test.
    for (const auto &entity : health->entities)
        for (const auto &membership : session->entityMemberships)
            if (!entity.id.empty() && membership.entityId == entity.id)
                return true;
    return false;
}

RecorderRelayScope recorderRelayScope(const RecorderHealth *health,
                                      const ServerAuthSession *session, const RecorderTrust &trust)
{
    if (!session || !boxAcceptsBearer(health, session, trust))
        return RecorderRelayScope::Community;
    return RecorderRelayScope::Pro;
}

} // namespace zavro
