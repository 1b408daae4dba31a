/*
 * Classifies a peer's refusal code and checks the session's claims against the right a refused
 * change needed. isPermission compares codes only after normalize, and tokenClaimsWriteRight asks
 * isAdminOnlyType how much a tagging right is worth. The functions share no state and can be
 * called in any order.
 */
#include "domain/features/sync/sync_permission_rejection.h"

#include "domain/documents/entity/entity_document.h"
#include "domain/documents/roster_slot/roster_slot_document.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/documents/tag_definition/tag_definition_document.h"
#include "domain/features/account/server_auth_session.h"

#include <algorithm>
#include <array>

namespace zavro {

std::optional<std::string>
SyncPermissionRejection::normalize(const std::optional<std::string> &code)
{
    if (!code)
        return std::nullopt;
    std::string lower = *code;
    // Only A to Z are shifted, independent of the locale; other bytes stay as they are.
    // "Forbidden_Org" becomes "forbidden_org".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return lower;
}

bool SyncPermissionRejection::isPermission(const std::optional<std::string> &code)
{
    const auto normalized = normalize(code);
    return normalized && (*normalized == syncWriteForbidden || *normalized == forbiddenOrg);
}

bool SyncPermissionRejection::isAdminOnlyType(std::string_view documentType)
{
    static constexpr std::array<std::string_view, 4> adminOnly = {
        EntityKeys::type, TagCategoryKeys::type, TagDefinitionKeys::type, RosterSlotKeys::type};
    return std::find(adminOnly.begin(), adminOnly.end(), documentType) != adminOnly.end();
}

bool SyncPermissionRejection::tokenClaimsWriteRight(const ServerAuthSession &session,
                                                    std::string_view documentType,
                                                    const std::optional<std::string> &entityId,
                                                    const std::optional<std::string> &orgId)
{
    // An organisation admin claim settles the question before the document type is looked at, so
    // it covers the admin-only types too.
    for (const auto &claim : session.orgs)
        if (claim.isAdmin && (!orgId || *orgId == claim.id))
            return true;
    const bool adminOnly = isAdminOnlyType(documentType);
    for (const auto &membership : session.entityMemberships) {
        if (entityId && *entityId != membership.entityId)
            continue;
        // A membership with canTag but without isTeamAdmin gives true for a type outside the
        // admin-only list and false for a roster slot. A false here only moves on to the next
        // membership.
        if (membership.isTeamAdmin || (!adminOnly && membership.canTag))
            return true;
    }
    return false;
}

} // namespace zavro
