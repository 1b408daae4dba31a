#pragma once

#include "domain/features/permissions/permission.h"
#include "domain/features/permissions/permission_context.h"
#include "domain/features/permissions/permission_scope.h"

namespace zavro {

/// The single source of rights: views, use cases and the sync engine ask it before they show or
/// perform an action, so the same rules hold online, offline and on the box's network.
class PermissionService
{
public:
    virtual ~PermissionService() = default;

    /// Pure: the same inputs always give the same decision. Each permission expects one scope
    /// kind; another kind is a programming error and throws std::invalid_argument.
    virtual Decision decide(const PermissionContext &context, Permission permission,
                            const PermissionScope &scope = AppScope{}) const = 0;
};

/// The rule set. Keeps no state; registered once in the service locator.
class PermissionServiceImpl final : public PermissionService
{
public:
    Decision decide(const PermissionContext &context, Permission permission,
                    const PermissionScope &scope = AppScope{}) const override;
};

} // namespace zavro
