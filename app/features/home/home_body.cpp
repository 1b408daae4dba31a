/*
 * Decides which body the home page shows and which team it forwards to. Both decisions are pure
 * functions of their arguments, so the same inputs give the same result. chooseHomeBody() is an
 * ordered list of tests in which an earlier match hides the later ones, so moving a test changes
 * what users see.
 */
#include "app/features/home/home_body.h"

#include "domain/models/scene_container/scene_container_ref.h"

namespace zavro {

const char *homeBodyName(HomeBody body)
{
    switch (body) {
    case HomeBody::CommunitySetup: return "community_setup";
    case HomeBody::BoxNeedsAuth: return "box_needs_auth";
    case HomeBody::ParkedAccount: return "parked_account";
    case HomeBody::ProModeLogin: return "pro_mode_login";
    case HomeBody::PendingApproval: return "pending_approval";
    case HomeBody::InitialSync: return "initial_sync";
    case HomeBody::ChooseEntities: return "choose_entities";
    case HomeBody::ForwardToEntity: return "forward_to_entity";
    case HomeBody::ConnectingToBox: return "connecting_to_box";
    case HomeBody::NoEntities: return "no_entities";
    }
    return "no_entities";
}

HomeBody chooseHomeBody(const HomeInputs &inputs)
{
    // Both pointers refer into inputs.box and are null when it holds another alternative; at most
    // one is set.
    const auto *needsAuth = std::get_if<BoxDiscoveryNeedsAuth>(&inputs.box);
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&inputs.box);
    const bool noTeams = inputs.entities.empty();
    if (std::holds_alternative<BoxDiscoveryNeedsSetup>(inputs.box))
        return HomeBody::CommunitySetup;
    // Applies even to a signed-in user with teams; a box in Pro mode is left to the tests below.
    if (needsAuth && needsAuth->mode != RecorderMode::Pro)
        return HomeBody::BoxNeedsAuth;
    // Comes before the Pro login, so a signed-out user with a parked account sees that account
    // first.
    if (!inputs.signedIn && inputs.parked)
        return HomeBody::ParkedAccount;
    if (!inputs.signedIn && ((connected && connected->mode == RecorderMode::Pro) ||
                             (needsAuth && needsAuth->mode == RecorderMode::Pro)))
        return HomeBody::ProModeLogin;
    if (noTeams && inputs.signedIn && inputs.rosterPending)
        return HomeBody::PendingApproval;
    // Either sign is enough. A sync state not yet delivered counts as not running.
    if (noTeams && inputs.signedIn &&
        (inputs.initialSyncRunning.value_or(false) || inputs.bootstrapProgress))
        return HomeBody::InitialSync;
    if (noTeams && connected && !connected->entities.empty())
        return HomeBody::ChooseEntities;
    if (!noTeams)
        return HomeBody::ForwardToEntity;
    // Only NotFound depends on the grace time; Unknown counts as connecting however long it lasts.
    if (std::holds_alternative<BoxDiscoveryUnknown>(inputs.box) ||
        (std::holds_alternative<BoxDiscoveryNotFound>(inputs.box) && inputs.withinDiscoveryGrace))
        return HomeBody::ConnectingToBox;
    return HomeBody::NoEntities;
}

std::optional<std::string> forwardTarget(const std::vector<Entity> &entities,
                                         const std::optional<std::string> &personalEntityId)
{
    // With inbox, personal and team A this gives team A; with only inbox and personal it falls
    // through to the first, the inbox.
    for (const auto &entity : entities)
        if (entity.id != inboxEntityId && (!personalEntityId || entity.id != *personalEntityId))
            return entity.id;
    if (entities.empty())
        return std::nullopt;
    return entities.front().id;
}

} // namespace zavro
