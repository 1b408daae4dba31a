#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

struct ServerAuthSession;

/// The refusal codes a peer gives for missing write permission, and whether the account's token
/// already claims the right a refused change needed. Pure functions.
struct SyncPermissionRejection
{
    static constexpr const char *syncWriteForbidden = "sync_write_forbidden";
    static constexpr const char *forbiddenOrg = "forbidden_org";

    /// The code in lower case (ASCII); none stays none.
    static std::optional<std::string> normalize(const std::optional<std::string> &code);
    /// Whether the normalised code is one of the two permission codes.
    static bool isPermission(const std::optional<std::string> &code);
    /// Documents only a team administrator may write.
    static bool isAdminOnlyType(std::string_view documentType);
    /// True when an admin claim of the organisation (any organisation when `orgId` is none)
    /// exists, or a membership of the entity (any entity when none) is team admin or may tag a
    /// type that is not admin-only.
    static bool tokenClaimsWriteRight(const ServerAuthSession &session,
                                      std::string_view documentType,
                                      const std::optional<std::string> &entityId,
                                      const std::optional<std::string> &orgId);
};

} // namespace zavro
