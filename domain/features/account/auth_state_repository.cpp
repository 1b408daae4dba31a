/*
 * Derives the token, user id and organisation id streams from the one auth-state stream. The free
 * functions map each state to one value and drop consecutive repeats; the repository's default
 * methods apply them to watch(), so an implementation has to supply only current() and watch().
 */
#include "domain/features/account/auth_state_repository.h"

#include "core/stream/stream_combinators.h"

#include <algorithm>

namespace zavro {

std::vector<std::string> authStateOrgIds(const std::optional<AuthState> &state)
{
    if (!state)
        return {};
    const auto &session = state->session;
    if (!session.orgs.empty()) {
        std::vector<std::string> ids;
        for (const auto &claim : session.orgs)
            ids.push_back(claim.id);
        // Sorted so that the order of the claims does not matter: b, a after a, b gives an equal
        // list, which distinct() drops.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    if (session.orgId)
        return {*session.orgId};
    return {};
}

Stream<std::optional<std::string>> authTokenStream(Stream<std::optional<AuthState>> states)
{
    return distinct(map(std::move(states), [](const std::optional<AuthState> &state) {
        return state ? std::optional<std::string>(state->session.token) : std::nullopt;
    }));
}

Stream<std::optional<std::string>> authUserIdStream(Stream<std::optional<AuthState>> states)
{
    return distinct(map(std::move(states), [](const std::optional<AuthState> &state) {
        return state ? std::optional<std::string>(state->session.userId) : std::nullopt;
    }));
}

Stream<std::vector<std::string>> authOrgIdsStream(Stream<std::optional<AuthState>> states)
{
    // Signed out and signed in without an organisation both give an empty list, so a change
    // between the two is not delivered.
    return distinct(map(std::move(states), authStateOrgIds));
}

Stream<std::optional<std::string>> AuthStateRepository::watchToken() const
{
    return authTokenStream(watch());
}

Stream<std::optional<std::string>> AuthStateRepository::watchUserId() const
{
    return authUserIdStream(watch());
}

Stream<std::vector<std::string>> AuthStateRepository::watchOrgIds() const
{
    return authOrgIdsStream(watch());
}

} // namespace zavro
