/*
 * Builds a signed-in session from a user id and replaces two account streams with subjects a test
 * can push into. What a test pushes into the public subject reaches whoever listens to the stream
 * from call(); both start out empty.
 */
#pragma once

#include "core/locator/service_locator.h"
#include "domain/features/account/watch_entity_memberships_use_case.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "tests/fakes/fake_auth_state_repository.h"

#include <string>

namespace zavro::test {

inline ServerAuthSession sessionOf(std::string userId)
{
    ServerAuthSession session;
    session.token = "token-" + userId;
    session.refreshToken = "refresh-" + userId;
    // Moved last, because both tokens above still read the id: "u1" gives "token-u1" and
    // "refresh-u1".
    session.userId = std::move(userId);
    session.name = "Kim Keller";
    return session;
}

class FakeMemberships : public WatchEntityMembershipsUseCase
{
public:
    BehaviorSubject<std::vector<EntityMembership>> memberships{std::vector<EntityMembership>{}};
    Stream<std::vector<EntityMembership>> call() override { return memberships.stream(); }
};

class FakeMembershipHint : public WatchMembershipHintUseCase
{
public:
    BehaviorSubject<std::optional<MembershipHint>> hint{std::nullopt};
    Stream<std::optional<MembershipHint>> call() override { return hint.stream(); }
};

} // namespace zavro::test
