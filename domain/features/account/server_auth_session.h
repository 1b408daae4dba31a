#pragma once

#include "domain/features/account/entity_membership.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The signed-in cloud account as the client sees it: the cloud API's tokens plus the account data
/// of the last sign-in or refresh answer. Immutable value; equality compares every field, so two
/// sessions that differ only in a token are different sessions.
struct ServerAuthSession
{
    /// The cloud API's access token (a JWT). Never printed: the text and JSON forms mask it.
    std::string token;
    /// Never printed either.
    std::string refreshToken;
    std::string userId;
    std::string name;
    /// May be empty.
    std::string email;
    /// The organisation chosen at sign-in.
    std::optional<std::string> orgId;
    std::optional<std::string> orgName;
    bool isSuperAdmin = false;
    std::vector<EntityMembership> entityMemberships;
    std::vector<OrgClaim> orgs;
    /// The organisation under which the user's personal entity syncs.
    std::optional<std::string> sammelOrgId;
    std::optional<std::string> personalEntityId;

    bool operator==(const ServerAuthSession &) const = default;

    /// The organisations every per-organisation mechanism works on: the org claims' ids in list
    /// order when there are claims, else the one `orgId` when present, else none.
    std::vector<std::string> allOrgIds() const;

    /// The record form for logs and diagnostics, keys "token", "refresh_token", "user_id", "name",
    /// "email", "org_id", "org_name", "is_super_admin", "entity_memberships", "orgs",
    /// "sammel_org_id", "personal_entity_id". Both tokens are written as `maskedToken`: this form
    /// never carries a credential, so it does not round-trip through `fromJson`.
    nlohmann::ordered_json toJson() const;
    /// Reads the record form; "token", "refresh_token", "user_id", "name" and "email" are
    /// required, the rest take their defaults.
    static Result<ServerAuthSession> fromJson(const nlohmann::ordered_json &json);
    /// "ServerAuthSession(token: [REDACTED], ...)".
    std::string toString() const;
};

/// What a token is written as in every text and JSON form.
inline constexpr const char *maskedToken = "[REDACTED]";

/// A signed-in account on the auth-state streams; no `AuthState` means signed out.
struct AuthState
{
    ServerAuthSession session;

    bool operator==(const AuthState &) const = default;

    /// {"session": the session's record form}, tokens masked.
    nlohmann::ordered_json toJson() const;
    static Result<AuthState> fromJson(const nlohmann::ordered_json &json);
    std::string toString() const;
};

} // namespace zavro

template <> struct std::hash<zavro::ServerAuthSession>
{
    std::size_t operator()(const zavro::ServerAuthSession &session) const noexcept;
};
