#include "domain/features/account/server_auth_session.h"

#include "core/json/json_members.h"
#include "domain/features/account/json_record_fields.h"
#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace zavro {

namespace {

/// The record form with the given texts in place of the tokens.
nlohmann::ordered_json sessionJson(const ServerAuthSession &session, const std::string &token,
                                   const std::string &refreshToken)
{
    auto memberships = nlohmann::ordered_json::array();
    for (const auto &membership : session.entityMemberships)
        memberships.push_back(membership.toJson());
    auto orgs = nlohmann::ordered_json::array();
    for (const auto &claim : session.orgs)
        orgs.push_back(claim.toJson());
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["token"] = token;
    json["refresh_token"] = refreshToken;
    json["user_id"] = session.userId;
    json["name"] = session.name;
    json["email"] = session.email;
    json["org_id"] = jsonTextOrNull(session.orgId);
    json["org_name"] = jsonTextOrNull(session.orgName);
    json["is_super_admin"] = session.isSuperAdmin;
    json["entity_memberships"] = std::move(memberships);
    json["orgs"] = std::move(orgs);
    json["sammel_org_id"] = jsonTextOrNull(session.sammelOrgId);
    json["personal_entity_id"] = jsonTextOrNull(session.personalEntityId);
    return json;
}

/// A list the record may leave out: empty then.
template <typename T>
Result<std::vector<T>> sessionOptionalListOf(const nlohmann::ordered_json &json, const char *key)
{
    auto items = recordOptionalList<T>(json, key, T::fromJson);
    if (!items)
        return items.failure();
    return std::move(*items).value_or(std::vector<T>{});
}

} // namespace

std::vector<std::string> ServerAuthSession::allOrgIds() const
{
    std::vector<std::string> ids;
    if (!orgs.empty()) {
        for (const auto &claim : orgs)
            ids.push_back(claim.id);
    } else if (orgId) {
        ids.push_back(*orgId);
    }
    return ids;
}

nlohmann::ordered_json ServerAuthSession::toJson() const
{
    return sessionJson(*this, maskedToken, maskedToken);
}

Result<ServerAuthSession> ServerAuthSession::fromJson(const nlohmann::ordered_json &json)
{
    if (auto object = requireRecordObject(json, "ServerAuthSession"); !object)
        return object.failure();
    ServerAuthSession session;
    struct Required
    {
        const char *key;
        std::string *member;
    };
    for (const auto &[key, member] :
         {Required{"token", &session.token}, Required{"refresh_token", &session.refreshToken},
          Required{"user_id", &session.userId}, Required{"name", &session.name},
          Required{"email", &session.email}}) {
        auto text = recordText(json, key);
        if (!text)
            return text.failure();
        *member = std::move(text).value();
    }
    session.orgId = recordOptionalText(json, "org_id");
    session.orgName = recordOptionalText(json, "org_name");
    session.isSuperAdmin = recordBool(json, "is_super_admin", false);
    ZAVRO_TRY_FIELD(session.entityMemberships,
                    sessionOptionalListOf<EntityMembership>(json, "entity_memberships"));
    ZAVRO_TRY_FIELD(session.orgs, sessionOptionalListOf<OrgClaim>(json, "orgs"));
    session.sammelOrgId = recordOptionalText(json, "sammel_org_id");
    session.personalEntityId = recordOptionalText(json, "personal_entity_id");
    return session;
}

std::string ServerAuthSession::toString() const
{
    std::string memberships = "[";
    for (const auto &membership : entityMemberships)
        memberships += (memberships.size() > 1 ? ", " : "") + membership.toString();
    std::string claims = "[";
    for (const auto &claim : orgs)
        claims += (claims.size() > 1 ? ", " : "") + claim.toString();
    return ValueText("ServerAuthSession")
        .field("token", maskedToken)
        .field("refreshToken", maskedToken)
        .field("userId", userId)
        .field("name", name)
        .field("email", email)
        .field("orgId", valueText(orgId))
        .field("orgName", valueText(orgName))
        .field("isSuperAdmin", valueText(isSuperAdmin))
        .field("entityMemberships", memberships + "]")
        .field("orgs", claims + "]")
        .field("sammelOrgId", valueText(sammelOrgId))
        .field("personalEntityId", valueText(personalEntityId))
        .str();
}

nlohmann::ordered_json AuthState::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["session"] = session.toJson();
    return json;
}

Result<AuthState> AuthState::fromJson(const nlohmann::ordered_json &json)
{
    if (auto object = requireRecordObject(json, "AuthState"); !object)
        return object.failure();
    const auto it = json.find("session");
    if (it == json.end() || it->is_null())
        return Failure::decoding("missing required key session");
    auto session = ServerAuthSession::fromJson(*it);
    if (!session)
        return session.failure();
    return AuthState{std::move(session).value()};
}

std::string AuthState::toString() const
{
    return ValueText("AuthState").field("session", session.toString()).str();
}

} // namespace zavro

std::size_t std::hash<zavro::ServerAuthSession>::operator()(
    const zavro::ServerAuthSession &session) const noexcept
{
    // The hash covers the tokens too, so it must see them; this text never leaves the function.
    const auto json = zavro::sessionJson(session, session.token, session.refreshToken);
    return std::hash<std::string>{}(
        json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
