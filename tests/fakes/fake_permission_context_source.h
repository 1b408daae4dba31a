#pragma once

#include "domain/features/account/entity_membership.h"
#include "domain/features/permissions/permission_context.h"
#include "domain/features/permissions/permission_context_source.h"

#include <set>
#include <string>
#include <utility>

namespace zavro::test {

/// The context of a user who is a member of one team with the given roles.
inline PermissionContext memberOf(const std::string &entityId, std::set<MemberRole> roles,
                                  std::string userId = "user-7")
{
    PermissionContext context;
    context.userId = std::move(userId);
    EntityMembership membership;
    membership.entityId = entityId;
    membership.roles = std::move(roles);
    context.memberships.push_back(membership);
    return context;
}

/// A context source whose current context the test replaces between calls; its stream never
/// changes.
class SettableContextSource final : public PermissionContextSource
{
public:
    PermissionContext current() const override { return context; }
    Stream<PermissionContext> watch() const override { return m_fixed.watch(); }

    PermissionContext context;

private:
    FixedPermissionContextSource m_fixed;
};

} // namespace zavro::test
