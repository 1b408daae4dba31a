/*
 * Answers who is signed in and which permission context applies by asking the engine's getters at
 * the moment of the call, folding an absent service and an absent answer into the same empty
 * optional.
 */
#include "data/repositories/sync/sync_manager_deps.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"

namespace zavro {

std::optional<ServerAuthSession> signedInSessionOf(const SyncManagerDeps &deps)
{
    const auto auth = resolveDep(deps.authStates);
    if (!auth)
        return std::nullopt;
    const auto state = auth->current();
    if (!state)
        return std::nullopt;
    return state->session;
}

std::optional<PermissionContext> permissionContextOf(const SyncManagerDeps &deps)
{
    const auto source = resolveDep(deps.permissionContext);
    if (!source)
        return std::nullopt;
    return source->current();
}

} // namespace zavro
