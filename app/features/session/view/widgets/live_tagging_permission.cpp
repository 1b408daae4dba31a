/*
 * Answers a right in a session by handing the rule set the current permission context and a scope
 * made of the team and the connected recorder. Both sources are read anew on each call and no
 * answer is kept.
 */
#include "app/features/session/view/widgets/live_tagging_permission.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

namespace zavro {

bool mayInSession(const SessionRights &rights, Permission permission, const std::string &entityId)
{
    if (!rights.contexts)
        return true;
    if (!rights.rules)
        return false;
    // Stays empty without a box source; the scope then names the team alone.
    std::optional<std::string> recorderId;
    if (rights.box)
        recorderId = rights.box->current().connectedRecorderId();
    return rights.rules
        ->decide(rights.contexts->current(), permission, SessionScope{entityId, recorderId})
        .isAllowed();
}

bool canLiveTagInSession(const SessionRights &rights, const std::string &entityId)
{
    return mayInSession(rights, Permission::LiveTagInSession, entityId);
}

} // namespace zavro
