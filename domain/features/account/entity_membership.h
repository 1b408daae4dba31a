#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zavro {

/// A role of the user in a team. The order of the values is the order of the wire table.
enum class MemberRole { Trainer, Betreuer, Spieler, Eltern };

/// "trainer", "betreuer", "spieler", "eltern".
const char *memberRoleName(MemberRole role);
/// A stored role text that is none of the four fails as a decoding failure.
Result<MemberRole> memberRoleFromName(std::string_view name);
/// The mapping of the sign-in answer, where an unknown role is dropped rather than refused.
std::optional<MemberRole> memberRoleFromWire(std::string_view name);

/// How far a member may tag: everything, only live, or nothing.
enum class TaggingMode { Full, LiveOnly, None };

/// "full", "liveOnly", "none".
const char *taggingModeName(TaggingMode mode);
/// A stored text that is none of the three fails as a decoding failure.
Result<TaggingMode> taggingModeFromName(std::string_view name);
/// The mapping of the sign-in answer: any other text, and none, is `Full`.
TaggingMode taggingModeFromWire(const std::optional<std::string> &name);
/// "TaggingMode.liveOnly".
std::string taggingModeText(TaggingMode mode);

/// The user's membership in a team or club, as stored inside the account data and carried by the
/// session and the permission context. Immutable value; equality compares every field.
struct EntityMembership
{
    std::string entityId;
    std::set<MemberRole> roles;
    std::optional<std::string> orgId;
    bool isTeamAdmin = false;
    bool canTag = false;
    bool canViewSessionEvents = true;
    TaggingMode taggingMode = TaggingMode::Full;

    bool operator==(const EntityMembership &) const = default;

    /// Neither team admin nor allowed to tag, with at least one role, every role `Spieler` or
    /// `Eltern`.
    bool isPlayerOnly() const;
    /// Administers the team: the trainer role or team admin.
    bool isTeamAdministrator() const;
    /// Trainer or betreuer role, or team admin.
    bool isStaff() const;

    /// Keys "entity_id", "roles", "org_id", "is_team_admin", "can_tag",
    /// "can_view_session_events", "tagging_mode" in this order; an absent org id is null.
    nlohmann::ordered_json toJson() const;
    /// Required: "entity_id", "roles". An unknown role or tagging mode text fails the record;
    /// duplicate roles collapse.
    static Result<EntityMembership> fromJson(const nlohmann::ordered_json &json);
    std::string toString() const;
};

/// The user's claim on an organisation. Immutable value; every key required.
struct OrgClaim
{
    std::string id;
    std::string kind;
    bool isAdmin = false;
    bool isPrimary = false;

    bool operator==(const OrgClaim &) const = default;

    /// The organisation that holds the user's personal entity.
    bool isPersonalCollective() const { return kind == "personal_collective"; }

    /// Keys "id", "kind", "is_admin", "is_primary".
    nlohmann::ordered_json toJson() const;
    static Result<OrgClaim> fromJson(const nlohmann::ordered_json &json);
    std::string toString() const;
};

} // namespace zavro

template <> struct std::hash<zavro::EntityMembership>
{
    std::size_t operator()(const zavro::EntityMembership &membership) const noexcept;
};

template <> struct std::hash<zavro::OrgClaim>
{
    std::size_t operator()(const zavro::OrgClaim &claim) const noexcept;
};
