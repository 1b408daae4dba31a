/*
 * Names the kind of a scope from the variant's active index.
 */
#include "domain/features/permissions/permission_scope.h"

namespace zavro {

const char *permissionScopeKindName(const PermissionScope &scope)
{
    // The order must match the alternatives of `PermissionScope`; the assertion below checks only
    // their number.
    constexpr const char *names[] = {"AppScope",           "EntityScope", "SessionScope",
                                     "SessionAccessScope", "SceneScope",  "RecorderScope"};
    static_assert(std::size(names) == std::variant_size_v<PermissionScope>);
    return names[scope.index()];
}

} // namespace zavro
