#pragma once

#include "domain/features/account/entity_membership.h"
#include "domain/features/account/user_data.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

// The cloud's answer to the sign-in exchange and the token refresh. Keys as the cloud sends them;
// unknown keys are ignored. Roles and tagging modes stay texts here: the conversion into the stored
// record decides what to keep.

struct ExchangeOrganization
{
    std::string id;
    std::string name;
    bool operator==(const ExchangeOrganization &) const = default;
};

/// The organisation claim of the answer has the stored claim's fields and rules.
using ExchangeOrgClaim = OrgClaim;

struct ExchangeEntityMembership
{
    std::string entityId;
    std::vector<std::string> roles;
    std::optional<std::string> orgId;
    std::optional<bool> isTeamAdmin;
    std::optional<bool> canTag;
    std::optional<bool> canViewSessionEvents;
    std::optional<std::string> taggingMode;
    bool operator==(const ExchangeEntityMembership &) const = default;

    /// The stored membership: unknown roles dropped, absent flags by their defaults, an unknown
    /// or absent tagging mode `Full`.
    EntityMembership toEntityMembership() const;
};

struct ExchangeUser
{
    std::string id;
    std::string name;
    std::string email;
    std::vector<ExchangeOrganization> organizations;
    std::optional<std::vector<ExchangeOrgClaim>> orgs;
    std::optional<std::string> primaryOrgId;
    std::optional<bool> isSuperAdmin;
    std::optional<std::vector<ExchangeEntityMembership>> entityMemberships;
    std::optional<std::string> sammelOrgId;
    std::optional<std::string> personalEntityId;
    bool operator==(const ExchangeUser &) const = default;
};

struct ExchangeResponse
{
    /// The cloud session token; masked in every text and JSON form.
    std::string token;
    /// Masked too.
    std::string refreshToken;
    std::chrono::system_clock::time_point expiresAt;
    ExchangeUser user;
    std::optional<std::int64_t> v;
    std::optional<std::string> primaryOrgId;
    std::optional<std::string> orgId;

    bool operator==(const ExchangeResponse &) const = default;

    /// Decodes an answer object; a missing required key at any depth fails the whole answer.
    static Result<ExchangeResponse> fromMap(const nlohmann::ordered_json &object);
    /// Succeeds when `v` is exactly 2; else an Unauthorized failure whose message is
    /// "InvalidJwtVersionException(expected v=2, got 3)" ("<missing>" without a value).
    Result<void> requireV2() const;
    /// The record form with both tokens masked.
    nlohmann::ordered_json toJsonValue() const;
    std::string toJson() const;
    std::string toString() const;

    /// The stored account record of this answer for the session's organisation `orgId`: its
    /// name looked up in `organizations`, memberships converted, claims copied, lists empty when
    /// absent.
    UserData toUserData(const std::optional<std::string> &sessionOrgId) const;
};

} // namespace zavro

template <> struct std::hash<zavro::ExchangeResponse>
{
    std::size_t operator()(const zavro::ExchangeResponse &response) const noexcept;
};
