#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// A team as the cloud's membership summary names it.
struct MembershipHintEntity
{
    std::string id;
    std::string name;

    bool operator==(const MembershipHintEntity &) const = default;
};

/// An organisation of the cloud's membership summary, with its teams in answer order.
struct MembershipHintOrg
{
    std::string id;
    std::string name;
    std::optional<std::string> slug;
    std::optional<std::string> organizationTypeSlug;
    bool isAdmin = false;
    std::vector<MembershipHintEntity> entities;

    bool operator==(const MembershipHintOrg &) const = default;
};

/// The cloud's own summary of the signed-in user's organisations and teams: a hint next to the
/// memberships of the session, not a source of rights on its own. Immutable value.
struct MembershipHint
{
    std::int64_t organizationCount = 0;
    std::int64_t entityMembershipCount = 0;
    std::vector<MembershipHintOrg> organizations;
    /// Local time at which the answer was read.
    std::chrono::system_clock::time_point fetchedAt;

    bool operator==(const MembershipHint &) const = default;

    /// The summary's own lower camel case keys ("organizationCount", "entityMembershipCount",
    /// "organizations", "fetchedAt" as UTC ISO-8601 text).
    nlohmann::ordered_json toJson() const;
    /// Reads what `toJson` writes; a missing or unreadable "fetchedAt" fails.
    static Result<MembershipHint> fromJson(const nlohmann::ordered_json &json);
    /// "MembershipHint(orgs: 2, memberships: 3, fetchedAt: 2024-03-01T10:00:00.000Z)".
    std::string toString() const;
};

} // namespace zavro
