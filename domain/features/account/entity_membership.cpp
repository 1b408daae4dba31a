/*
 * Converts team memberships and organisation claims between their typed form, JSON records and
 * readable text, and answers the role questions built on a membership. The spellings live in the
 * two name switches; decoding searches the role and mode arrays for the value whose name matches,
 * so both directions share one spelling. Decoding a record stops at the first bad required field
 * and returns its failure. The hashes at the end are built on toJson(), so a field left out there
 * is left out of the hash too.
 */
#include "domain/features/account/entity_membership.h"

#include "core/json/bounded_json.h"
#include "domain/features/account/json_record_fields.h"
#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>

namespace zavro {

namespace {

// Lookup by name walks this list, so a role missing here could be written but not read back.
constexpr std::array allRoles{MemberRole::Trainer, MemberRole::Betreuer, MemberRole::Spieler,
                              MemberRole::Eltern};
constexpr std::array allModes{TaggingMode::Full, TaggingMode::LiveOnly, TaggingMode::None};

std::string rolesText(const std::set<MemberRole> &roles)
{
    std::string text = "{";
    for (const auto role : roles) {
        // The opening brace is one character, so the first role gets no comma. No roles give "{}",
        // one gives "{MemberRole.trainer}".
        if (text.size() > 1)
            text += ", ";
        text += std::string{"MemberRole."} + memberRoleName(role);
    }
    return text + "}";
}

Result<std::set<MemberRole>> decodeRoles(const nlohmann::ordered_json &json)
{
    const auto it = json.find("roles");
    // A missing key and null both fail, while an empty array is a valid set of no roles.
    if (it == json.end() || it->is_null())
        return Failure::decoding("missing required key roles");
    if (!it->is_array())
        return Failure::decoding("roles is not an array");
    std::set<MemberRole> roles;
    for (const auto &element : *it) {
        if (!element.is_string())
            return Failure::decoding("roles: unknown MemberRole " + BoundedJson::dump(element));
        auto role = memberRoleFromName(element.get<std::string>());
        if (!role)
            return Failure::decoding("roles: " + role.failure().message().value_or(""));
        // A repeated name collapses into one entry: ["trainer", "trainer"] gives a set of one.
        roles.insert(*role);
    }
    return roles;
}

} // namespace

const char *memberRoleName(MemberRole role)
{
    switch (role) {
    case MemberRole::Trainer: return "trainer";
    case MemberRole::Betreuer: return "betreuer";
    case MemberRole::Spieler: return "spieler";
    case MemberRole::Eltern: return "eltern";
    }
    // Reached only by a value without a case above; a role added without its case would be written
    // as trainer.
    return "trainer";
}

Result<MemberRole> memberRoleFromName(std::string_view name)
{
    if (const auto role = memberRoleFromWire(name))
        return *role;
    return Failure::decoding("unknown MemberRole " + std::string{name});
}

std::optional<MemberRole> memberRoleFromWire(std::string_view name)
{
    // Names match exactly, case included: "Trainer" finds nothing.
    for (const auto role : allRoles) {
        if (name == memberRoleName(role))
            return role;
    }
    return std::nullopt;
}

const char *taggingModeName(TaggingMode mode)
{
    switch (mode) {
    case TaggingMode::Full: return "full";
    case TaggingMode::LiveOnly: return "liveOnly";
    case TaggingMode::None: return "none";
    }
    return "full";
}

Result<TaggingMode> taggingModeFromName(std::string_view name)
{
    for (const auto mode : allModes) {
        if (name == taggingModeName(mode))
            return mode;
    }
    return Failure::decoding("unknown TaggingMode " + std::string{name});
}

// The lenient reading: no name or an unknown one becomes Full, where taggingModeFromName() returns
// a failure. EntityMembership::fromJson() uses the strict one.
TaggingMode taggingModeFromWire(const std::optional<std::string> &name)
{
    if (!name)
        return TaggingMode::Full;
    const auto mode = taggingModeFromName(*name);
    return mode ? *mode : TaggingMode::Full;
}

std::string taggingModeText(TaggingMode mode)
{
    return std::string{"TaggingMode."} + taggingModeName(mode);
}

bool EntityMembership::isPlayerOnly() const
{
    // Either flag, or having no role at all, rules it out before the roles are looked at. Spieler
    // with Eltern passes; Spieler with Trainer does not, nor does Spieler alone with canTag.
    if (isTeamAdmin || canTag || roles.empty())
        return false;
    for (const auto role : roles) {
        if (role != MemberRole::Spieler && role != MemberRole::Eltern)
            return false;
    }
    return true;
}

bool EntityMembership::isTeamAdministrator() const
{
    // The trainer role counts even when the flag is false.
    return isTeamAdmin || roles.contains(MemberRole::Trainer);
}

bool EntityMembership::isStaff() const
{
    // canTag plays no part: a member whose only role is Spieler and who may tag is not staff
    // unless isTeamAdmin is set.
    return isTeamAdministrator() || roles.contains(MemberRole::Betreuer);
}

nlohmann::ordered_json EntityMembership::toJson() const
{
    auto roleNames = nlohmann::ordered_json::array();
    for (const auto role : roles)
        roleNames.push_back(memberRoleName(role));
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["entity_id"] = entityId;
    json["roles"] = std::move(roleNames);
    // Written as an explicit null when absent, so the record has the same seven keys every time.
    json["org_id"] = orgId ? nlohmann::ordered_json(*orgId) : nlohmann::ordered_json();
    json["is_team_admin"] = isTeamAdmin;
    json["can_tag"] = canTag;
    json["can_view_session_events"] = canViewSessionEvents;
    json["tagging_mode"] = taggingModeName(taggingMode);
    return json;
}

Result<EntityMembership> EntityMembership::fromJson(const nlohmann::ordered_json &json)
{
    if (auto object = requireRecordObject(json, "EntityMembership"); !object)
        return object.failure();
    auto entityId = recordText(json, "entity_id");
    if (!entityId)
        return entityId.failure();
    auto roles = decodeRoles(json);
    if (!roles)
        return roles.failure();
    EntityMembership membership;
    membership.entityId = std::move(entityId).value();
    membership.roles = std::move(roles).value();
    membership.orgId = recordOptionalText(json, "org_id");
    membership.isTeamAdmin = recordBool(json, "is_team_admin", false);
    membership.canTag = recordBool(json, "can_tag", false);
    // The fallback is true here, unlike for the two flags above: a record without this key still
    // lets the member view session events.
    membership.canViewSessionEvents = recordBool(json, "can_view_session_events", true);
    // Without a mode the member keeps its default; an unknown one fails the whole record.
    if (const auto mode = recordOptionalText(json, "tagging_mode")) {
        auto decoded = taggingModeFromName(*mode);
        if (!decoded)
            return Failure::decoding("tagging_mode: " + decoded.failure().message().value_or(""));
        membership.taggingMode = *decoded;
    }
    return membership;
}

std::string EntityMembership::toString() const
{
    return ValueText("EntityMembership")
        .field("entityId", entityId)
        .field("roles", rolesText(roles))
        .field("orgId", valueText(orgId))
        .field("isTeamAdmin", valueText(isTeamAdmin))
        .field("canTag", valueText(canTag))
        .field("canViewSessionEvents", valueText(canViewSessionEvents))
        .field("taggingMode", taggingModeText(taggingMode))
        .str();
}

nlohmann::ordered_json OrgClaim::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id;
    json["kind"] = kind;
    json["is_admin"] = isAdmin;
    json["is_primary"] = isPrimary;
    return json;
}

Result<OrgClaim> OrgClaim::fromJson(const nlohmann::ordered_json &json)
{
    if (auto object = requireRecordObject(json, "OrgClaim"); !object)
        return object.failure();
    auto id = recordText(json, "id");
    if (!id)
        return id.failure();
    auto kind = recordText(json, "kind");
    if (!kind)
        return kind.failure();
    // Both flags of a claim are required, unlike a membership's, which have fallbacks.
    auto isAdmin = recordRequiredBool(json, "is_admin");
    if (!isAdmin)
        return isAdmin.failure();
    auto isPrimary = recordRequiredBool(json, "is_primary");
    if (!isPrimary)
        return isPrimary.failure();
    // Filled by position: the last two are both bool, so swapping them would compile and mix up
    // the flags.
    return OrgClaim{std::move(id).value(), std::move(kind).value(), *isAdmin, *isPrimary};
}

std::string OrgClaim::toString() const
{
    return ValueText("OrgClaim")
        .field("id", id)
        .field("kind", kind)
        .field("isAdmin", valueText(isAdmin))
        .field("isPrimary", valueText(isPrimary))
        .str();
}

} // namespace zavro

std::size_t std::hash<zavro::EntityMembership>::operator()(
    const zavro::EntityMembership &membership) const noexcept
{
    // Equal fields give equal text, as the set of roles is ordered. The replace handler matters in
    // a noexcept function: with the default strict one, dump() throws on invalid UTF-8, which
    // would end the process. Ids that differ only in invalid bytes may share a hash, which is an
    // ordinary collision.
    return std::hash<std::string>{}(
        membership.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::size_t std::hash<zavro::OrgClaim>::operator()(const zavro::OrgClaim &claim) const noexcept
{
    // id and kind are plain strings, so the replace handler is needed here as well to keep invalid
    // UTF-8 from throwing.
    return std::hash<std::string>{}(
        claim.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
