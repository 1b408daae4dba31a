/*
 * Answers lookups on a permission context and converts it to JSON, back from JSON and to text. The
 * lookups treat an empty id as matching nothing. `fromJson` reads the keys that `toJson` writes,
 * fills a local context and stops at the first part that fails to decode, so a caller gets a
 * finished context or a failure. A field added to the struct must be carried through `toJson`,
 * `fromJson` and `toString` by hand, whereas equality picks it up by itself.
 */
#include "domain/features/permissions/permission_context.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "domain/features/account/json_record_fields.h"
#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// Starts from an explicit array, so an empty set becomes [] and not null. A `std::set` iterates in
// ascending order, so equal sets give equal arrays.
nlohmann::ordered_json setJson(const std::set<std::string> &ids)
{
    auto json = nlohmann::ordered_json::array();
    for (const auto &id : ids)
        json.push_back(id);
    return json;
}

/// None for an absent or null key; a value that is not an array fails.
Result<std::optional<std::set<std::string>>> decodeSet(const nlohmann::ordered_json &json,
                                                       const char *key)
{
    // Absent and null end up alike here; a caller that must tell them apart checks for the key
    // itself, as `fromJson` does for the roster slots.
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::optional<std::set<std::string>>{};
    if (!it->is_array())
        return Failure::decoding(std::string{key} + " is not an array");
    std::set<std::string> ids;
    for (const auto &element : *it) {
        if (element.is_null())
            return Failure::decoding(std::string{key} + " holds null");
        // A non-string element is kept as the text `BoundedJson::dump` gives for it, and repeats
        // collapse in the set: ["a", "a"] yields one id.
        ids.insert(element.is_string() ? element.get<std::string>() : BoundedJson::dump(element));
    }
    return std::optional(std::move(ids));
}

bool contains(const std::set<std::string> &ids, std::string_view id)
{
    // The set may hold an empty string, since `decodeSet` keeps one; the first test stops it from
    // matching. The copy to `std::string` is needed because this set type has no lookup by
    // `string_view`.
    return !id.empty() && ids.find(std::string{id}) != ids.end();
}

} // namespace

// Returns a copy of the membership, so the result stays valid after the context is gone.
std::optional<EntityMembership> PermissionContext::membershipFor(std::string_view entityId) const
{
    // A scope without a team (an empty id) concerns no membership, whatever a record holds.
    if (entityId.empty())
        return std::nullopt;
    for (const auto &membership : memberships) {
        if (membership.entityId == entityId)
            return membership;
    }
    return std::nullopt;
}

bool PermissionContext::isBoxAdminFor(std::string_view recorderId) const
{
    return contains(boxAdminFor, recorderId);
}

// Looks at team ids only: admin rights on a box in `boxAdminFor` do not imply an entry here.
bool PermissionContext::isBoxAdminForEntity(std::string_view entityId) const
{
    return contains(boxAdminEntities, entityId);
}

bool PermissionContext::isCommunityRecorder(std::string_view recorderId) const
{
    return contains(communityRecorders, recorderId);
}

nlohmann::ordered_json PermissionContext::toJson() const
{
    auto membershipsJson = nlohmann::ordered_json::array();
    for (const auto &membership : memberships)
        membershipsJson.push_back(membership.toJson());
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["user_id"] = jsonTextOrNull(userId);
    json["memberships"] = std::move(membershipsJson);
    json["box_admin_for"] = setJson(boxAdminFor);
    json["box_admin_entities"] = setJson(boxAdminEntities);
    json["connected_recorder_ids"] = setJson(connectedRecorderIds);
    json["community_recorders"] = setJson(communityRecorders);
    json["is_super_admin"] = isSuperAdmin;
    json["debug_enabled"] = debugEnabled;
    // A default-constructed `ordered_json` is null. For the roster slots below this keeps unknown
    // (null) apart from none claimed ([]).
    json["server_membership_hint"] =
        serverMembershipHint ? serverMembershipHint->toJson() : nlohmann::ordered_json();
    json["own_roster_slot_ids"] =
        ownRosterSlotIds ? setJson(*ownRosterSlotIds) : nlohmann::ordered_json();
    json["personal_entity_id"] = jsonTextOrNull(personalEntityId);
    return json;
}

Result<PermissionContext> PermissionContext::fromJson(const nlohmann::ordered_json &json)
{
    if (auto object = requireRecordObject(json, "PermissionContext"); !object)
        return object.failure();
    PermissionContext context;
    context.userId = recordOptionalText(json, "user_id");
    if (const auto it = json.find("memberships"); it != json.end() && !it->is_null()) {
        if (!it->is_array())
            return Failure::decoding("memberships is not an array");
        for (const auto &element : *it) {
            auto membership = EntityMembership::fromJson(element);
            if (!membership)
                return Failure::decoding("memberships: " +
                                         membership.failure().message().value_or(""));
            context.memberships.push_back(std::move(membership).value());
        }
    }
    struct SetField
    {
        const char *key;
        std::set<std::string> *member;
    };
    // The table points at members of the local `context`, so one loop decodes the four plain sets.
    // An absent or null key gives an empty set in each of them.
    for (const auto &[key, member] :
         {SetField{"box_admin_for", &context.boxAdminFor},
          SetField{"box_admin_entities", &context.boxAdminEntities},
          SetField{"connected_recorder_ids", &context.connectedRecorderIds},
          SetField{"community_recorders", &context.communityRecorders}}) {
        auto ids = decodeSet(json, key);
        if (!ids)
            return ids.failure();
        *member = ids->value_or(std::set<std::string>{});
    }
    context.isSuperAdmin = recordBool(json, "is_super_admin", false);
    context.debugEnabled = recordBool(json, "debug_enabled", false);
    if (const auto it = json.find("server_membership_hint"); it != json.end() && !it->is_null()) {
        auto hint = MembershipHint::fromJson(*it);
        if (!hint)
            return hint.failure();
        context.serverMembershipHint = std::move(hint).value();
    }
    // Three outcomes: no key leaves the default empty set, null gives none, and ["s1"] gives a set
    // holding s1.
    auto slotIds = decodeSet(json, "own_roster_slot_ids");
    if (!slotIds)
        return slotIds.failure();
    // Absent means the empty context's value; only an explicit null says the slotIds are unknown.
    if (json.contains("own_roster_slot_ids"))
        context.ownRosterSlotIds = *slotIds;
    context.personalEntityId = recordOptionalText(json, "personal_entity_id");
    return context;
}

std::string PermissionContext::toString() const
{
    std::string membershipsText = "[";
    // A size above 1 means something already follows the opening bracket, so the separator goes
    // before the second membership and later ones. With the bracket closed below, two memberships
    // A and B read "[A, B]" and no membership reads "[]".
    for (const auto &membership : memberships)
        membershipsText += (membershipsText.size() > 1 ? ", " : "") + membership.toString();
    return ValueText("PermissionContext")
        .field("userId", valueText(userId))
        .field("memberships", membershipsText + "]")
        .field("boxAdminFor", valueText(boxAdminFor))
        .field("boxAdminEntities", valueText(boxAdminEntities))
        .field("connectedRecorderIds", valueText(connectedRecorderIds))
        .field("communityRecorders", valueText(communityRecorders))
        .field("isSuperAdmin", valueText(isSuperAdmin))
        .field("debugEnabled", valueText(debugEnabled))
        .field("serverMembershipHint",
               optionalText(serverMembershipHint, [](const auto &h) { return h.toString(); }))
        .field("ownRosterSlotIds",
               optionalText(ownRosterSlotIds, [](const auto &s) { return valueText(s); }))
        .field("personalEntityId", valueText(personalEntityId))
        .str();
}

} // namespace zavro
