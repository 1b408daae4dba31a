#include "data/services/remote/responses/exchange_response.h"

#include "core/json/bounded_json.h"
#include "core/time/iso_time.h"
#include "domain/features/account/json_record_fields.h"
#include "domain/features/account/server_auth_session.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

std::optional<bool> lenientOptionalBool(const Json &object, const char *key)
{
    if (recordValue(object, key).is_null())
        return std::nullopt;
    return recordBool(object, key, false);
}

Result<ExchangeOrganization> organizationFromJson(const Json &json)
{
    if (auto object = requireRecordObject(json, "ExchangeOrganization"); !object)
        return object.failure();
    ExchangeOrganization organization;
    ZAVRO_TRY_FIELD(organization.id, recordText(json, "id"));
    ZAVRO_TRY_FIELD(organization.name, recordText(json, "name"));
    return organization;
}

Result<ExchangeEntityMembership> membershipFromJson(const Json &json)
{
    if (auto object = requireRecordObject(json, "ExchangeEntityMembership"); !object)
        return object.failure();
    ExchangeEntityMembership membership;
    ZAVRO_TRY_FIELD(membership.entityId, recordText(json, "entity_id"));
    ZAVRO_TRY_FIELD(membership.roles, recordTextList(json, "roles"));
    membership.orgId = recordOptionalText(json, "org_id");
    membership.isTeamAdmin = lenientOptionalBool(json, "is_team_admin");
    membership.canTag = lenientOptionalBool(json, "can_tag");
    membership.canViewSessionEvents = lenientOptionalBool(json, "can_view_session_events");
    membership.taggingMode = recordOptionalText(json, "tagging_mode");
    return membership;
}

Result<ExchangeUser> userFromJson(const Json &json)
{
    if (auto object = requireRecordObject(json, "ExchangeUser"); !object)
        return object.failure();
    ExchangeUser user;
    ZAVRO_TRY_FIELD(user.id, recordText(json, "id"));
    ZAVRO_TRY_FIELD(user.name, recordText(json, "name"));
    ZAVRO_TRY_FIELD(user.email, recordText(json, "email"));
    std::optional<std::vector<ExchangeOrganization>> organizations;
    ZAVRO_TRY_FIELD(organizations, recordOptionalList<ExchangeOrganization>(json, "organizations",
                                                                            organizationFromJson));
    user.organizations = organizations.value_or(std::vector<ExchangeOrganization>{});
    ZAVRO_TRY_FIELD(user.orgs,
                    recordOptionalList<ExchangeOrgClaim>(json, "orgs", OrgClaim::fromJson));
    user.primaryOrgId = recordOptionalText(json, "primary_org_id");
    user.isSuperAdmin = lenientOptionalBool(json, "is_super_admin");
    ZAVRO_TRY_FIELD(user.entityMemberships, recordOptionalList<ExchangeEntityMembership>(
                                                json, "entity_memberships", membershipFromJson));
    user.sammelOrgId = recordOptionalText(json, "sammel_org_id");
    user.personalEntityId = recordOptionalText(json, "personal_entity_id");
    return user;
}

Json optionalJson(const std::optional<std::string> &text)
{
    return text ? Json(*text) : Json();
}

Json optionalJson(const std::optional<bool> &flag)
{
    return flag ? Json(*flag) : Json();
}

} // namespace

EntityMembership ExchangeEntityMembership::toEntityMembership() const
{
    EntityMembership membership;
    membership.entityId = entityId;
    membership.orgId = orgId;
    for (const auto &role : roles) {
        if (const auto known = memberRoleFromWire(role))
            membership.roles.insert(*known);
    }
    membership.isTeamAdmin = isTeamAdmin.value_or(false);
    membership.canTag = canTag.value_or(false);
    membership.canViewSessionEvents = canViewSessionEvents.value_or(true);
    membership.taggingMode = taggingModeFromWire(taggingMode);
    return membership;
}

Result<ExchangeResponse> ExchangeResponse::fromMap(const Json &object)
{
    if (auto checked = requireRecordObject(object, "ExchangeResponse"); !checked)
        return checked.failure();
    ExchangeResponse response;
    ZAVRO_TRY_FIELD(response.token, recordText(object, "token"));
    ZAVRO_TRY_FIELD(response.refreshToken, recordText(object, "refresh_token"));
    ZAVRO_TRY_FIELD(response.expiresAt, recordDateTime(object, "expires_at"));
    if (recordValue(object, "user").is_null())
        return Failure::decoding("missing required key user");
    auto user = userFromJson(recordValue(object, "user"));
    if (!user)
        return nestedFailure("user", user.failure());
    response.user = std::move(user).value();
    ZAVRO_TRY_FIELD(response.v, recordOptionalInteger(object, "v"));
    response.primaryOrgId = recordOptionalText(object, "primary_org_id");
    response.orgId = recordOptionalText(object, "org_id");
    return response;
}

Result<void> ExchangeResponse::requireV2() const
{
    if (v == 2)
        return {};
    return Failure::unauthorized("InvalidJwtVersionException(expected v=2, got " +
                                 (v ? std::to_string(*v) : std::string{"<missing>"}) + ")");
}

Json ExchangeResponse::toJsonValue() const
{
    Json organizations = Json::array();
    for (const auto &organization : user.organizations)
        organizations.push_back({{"id", organization.id}, {"name", organization.name}});
    Json orgs;
    if (user.orgs) {
        orgs = Json::array();
        for (const auto &claim : *user.orgs)
            orgs.push_back(claim.toJson());
    }
    Json memberships;
    if (user.entityMemberships) {
        memberships = Json::array();
        for (const auto &membership : *user.entityMemberships) {
            Json entry = Json::object();
            entry["entity_id"] = membership.entityId;
            entry["roles"] = membership.roles;
            entry["org_id"] = optionalJson(membership.orgId);
            entry["is_team_admin"] = optionalJson(membership.isTeamAdmin);
            entry["can_tag"] = optionalJson(membership.canTag);
            entry["can_view_session_events"] = optionalJson(membership.canViewSessionEvents);
            entry["tagging_mode"] = optionalJson(membership.taggingMode);
            memberships.push_back(std::move(entry));
        }
    }
    Json userJson = Json::object();
    userJson["id"] = user.id;
    userJson["name"] = user.name;
    userJson["email"] = user.email;
    userJson["organizations"] = std::move(organizations);
    userJson["orgs"] = std::move(orgs);
    userJson["primary_org_id"] = optionalJson(user.primaryOrgId);
    userJson["is_super_admin"] = optionalJson(user.isSuperAdmin);
    userJson["entity_memberships"] = std::move(memberships);
    userJson["sammel_org_id"] = optionalJson(user.sammelOrgId);
    userJson["personal_entity_id"] = optionalJson(user.personalEntityId);

    Json json = Json::object();
    json["token"] = maskedToken;
    json["refresh_token"] = maskedToken;
    json["expires_at"] = formatIsoTimeUtc(expiresAt);
    json["user"] = std::move(userJson);
    json["v"] = v ? Json(*v) : Json();
    json["primary_org_id"] = optionalJson(primaryOrgId);
    json["org_id"] = optionalJson(orgId);
    return json;
}

std::string ExchangeResponse::toJson() const
{
    return BoundedJson::dump(toJsonValue());
}

std::string ExchangeResponse::toString() const
{
    return "ExchangeResponse(" + toJson() + ")";
}

UserData ExchangeResponse::toUserData(const std::optional<std::string> &sessionOrgId) const
{
    UserData data;
    data.id = user.id;
    data.name = user.name;
    data.email = user.email;
    if (sessionOrgId) {
        for (const auto &organization : user.organizations) {
            if (organization.id == *sessionOrgId) {
                data.orgName = organization.name;
                break;
            }
        }
    }
    data.isSuperAdmin = user.isSuperAdmin.value_or(false);
    if (user.entityMemberships) {
        for (const auto &membership : *user.entityMemberships)
            data.entityMemberships.push_back(membership.toEntityMembership());
    }
    if (user.orgs)
        data.orgs = *user.orgs;
    data.sammelOrgId = user.sammelOrgId;
    data.personalEntityId = user.personalEntityId;
    return data;
}

} // namespace zavro

std::size_t std::hash<zavro::ExchangeResponse>::operator()(
    const zavro::ExchangeResponse &response) const noexcept
{
    // The masked form leaves the tokens out; they join the hash on their own.
    return std::hash<std::string>{}(response.toJson() + '\n' + response.token + '\n' +
                                    response.refreshToken);
}
