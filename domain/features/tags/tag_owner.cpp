/*
 * Decides which of the two owner fields a new tag fills, from its scope and the sign-in state.
 */
#include "domain/features/tags/tag_owner.h"

#include "domain/features/account/auth_state_repository.h"

namespace zavro {

Result<TagOwner> ownerOfNewTag(const AuthStateRepository &auth, TagDefinitionScope scope,
                               const std::string &entityId)
{
    // Returns before the sign-in state is read, so a team tag needs no user here.
    if (scope == TagDefinitionScope::Entity)
        return TagOwner{entityId, ""};
    const auto state = auth.current();
    if (!state || state->session.userId.empty())
        return Failure::unauthorized("a private tag needs a signed-in user");
    return TagOwner{std::nullopt, state->session.userId};
}

} // namespace zavro
