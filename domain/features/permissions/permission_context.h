#pragma once

#include "domain/features/account/entity_membership.h"
#include "domain/features/account/membership_hint.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Who the user is on this device right now: the input of every permission decision besides the
/// permission and its scope. Immutable value; equality compares every field.
struct PermissionContext
{
    /// None when signed out.
    std::optional<std::string> userId;
    std::vector<EntityMembership> memberships;
    /// Recorders on which the user holds admin rights; in practice the connected box when it
    /// grants them.
    std::set<std::string> boxAdminFor;
    /// Teams the user administers through the connected box.
    std::set<std::string> boxAdminEntities;
    /// The box connected on the local network.
    std::set<std::string> connectedRecorderIds;
    /// Connected boxes in community mode (usable without membership).
    std::set<std::string> communityRecorders;
    bool isSuperAdmin = false;
    /// The user's debug switch in the settings.
    bool debugEnabled = false;
    std::optional<MembershipHint> serverMembershipHint;
    /// Roster slots the user has claimed; none when unknown.
    std::optional<std::set<std::string>> ownRosterSlotIds = std::set<std::string>{};
    std::optional<std::string> personalEntityId;

    bool operator==(const PermissionContext &) const = default;

    /// The context before the first real one and while signed out: no user, nothing granted.
    static PermissionContext empty() { return PermissionContext{}; }

    /// The first membership of the team, else none.
    std::optional<EntityMembership> membershipFor(std::string_view entityId) const;
    bool isBoxAdminFor(std::string_view recorderId) const;
    bool isBoxAdminForEntity(std::string_view entityId) const;
    bool isCommunityRecorder(std::string_view recorderId) const;

    /// Keys "user_id", "memberships", "box_admin_for", "box_admin_entities",
    /// "connected_recorder_ids", "community_recorders", "is_super_admin", "debug_enabled",
    /// "server_membership_hint", "own_roster_slot_ids", "personal_entity_id"; sets as sorted
    /// arrays, absent values as null.
    nlohmann::ordered_json toJson() const;
    /// Absent keys take the empty context's values.
    static Result<PermissionContext> fromJson(const nlohmann::ordered_json &json);
    std::string toString() const;
};

} // namespace zavro
