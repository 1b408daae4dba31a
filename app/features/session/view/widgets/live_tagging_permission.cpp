#include "app/features/session/view/widgets/live_tagging_permission.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "core/locator/service_locator.h"

namespace zavro {

bool mayInSession(ServiceLocator &locator, Permission permission, const std::string &entityId)
{
    const auto contexts = locator.getIfRegistered<PermissionContextSource>();
    if (!contexts)
        return true;
    const auto permissions = locator.getIfRegistered<PermissionService>();
    if (!permissions)
        return false;
    std::optional<std::string> recorderId;
    if (const auto box = locator.getIfRegistered<ZavroBoxStateSource>())
        recorderId = box->current().connectedRecorderId();
    return permissions->decide(contexts->current(), permission, SessionScope{entityId, recorderId})
        .isAllowed();
}

bool canLiveTagInSession(ServiceLocator &locator, const std::string &entityId)
{
    return mayInSession(locator, Permission::LiveTagInSession, entityId);
}

} // namespace zavro
