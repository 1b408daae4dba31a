/*
 * Turns the account record into JSON text and back, and derives its hash and its log text. Writing
 * builds one JSON object in toJsonValue, which toJson dumps as text. Reading runs the other way:
 * the mapper parses the text, then fromJsonValue takes the fields one after another, and a
 * required field or list that fails ends the read without a partial record. A key changed on one
 * side has to change on the other, or stored records lose that field.
 */
#include "domain/features/account/user_data.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "domain/features/account/json_record_fields.h"
#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// A list the record may leave out: empty then.
template <typename T> Result<std::vector<T>> optionalListOf(const Json &json, const char *key)
{
    // A failed read goes back to the caller, while a list that is not there becomes an empty
    // vector, so the two cases stay apart.
    auto items = recordOptionalList<T>(json, key, T::fromJson);
    if (!items)
        return items.failure();
    return std::move(*items).value_or(std::vector<T>{});
}

template <typename T> Json arrayOf(const std::vector<T> &items)
{
    // Starting from an array makes an empty vector come out as [] and not as null.
    Json array = Json::array();
    for (const auto &item : items)
        array.push_back(item.toJson());
    return array;
}

} // namespace

// ordered_json keeps keys in insertion order, so the order of these assignments is the order in
// the stored text.
Json UserData::toJsonValue() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["email"] = email;
    json["memberships"] = arrayOf(memberships);
    json["org_name"] = jsonTextOrNull(orgName);
    json["is_super_admin"] = isSuperAdmin;
    json["entity_memberships"] = arrayOf(entityMemberships);
    json["orgs"] = arrayOf(orgs);
    json["sammel_org_id"] = jsonTextOrNull(sammelOrgId);
    json["personal_entity_id"] = jsonTextOrNull(personalEntityId);
    return json;
}

std::string UserData::toJson() const
{
    return BoundedJson::dump(toJsonValue());
}

Result<UserData> UserData::fromJsonValue(const Json &json)
{
    if (auto object = requireRecordObject(json, "UserData"); !object)
        return object.failure();
    UserData data;
    // Each pair joins a pointer into data with its key, so the text lands directly in its field.
    // The first failure returns before later keys are read.
    for (auto [field, key] : {std::pair{&data.id, "id"}, std::pair{&data.name, "name"},
                              std::pair{&data.email, "email"}}) {
        auto text = recordText(json, key);
        if (!text)
            return text.failure();
        *field = std::move(text).value();
    }
    ZAVRO_TRY_FIELD(data.memberships,
                    recordList<Membership>(json, "memberships", Membership::fromJson));
    data.orgName = recordOptionalText(json, "org_name");
    data.isSuperAdmin = recordBool(json, "is_super_admin", false);
    ZAVRO_TRY_FIELD(data.entityMemberships,
                    optionalListOf<EntityMembership>(json, "entity_memberships"));
    ZAVRO_TRY_FIELD(data.orgs, optionalListOf<OrgClaim>(json, "orgs"));
    data.sammelOrgId = recordOptionalText(json, "sammel_org_id");
    data.personalEntityId = recordOptionalText(json, "personal_entity_id");
    return data;
}

std::string UserData::toString() const
{
    // This local hides the member of the same name and holds the texts of entityMemberships. The
    // member is reached through this-> below and shown only by its size, such as "3 entries".
    std::vector<std::string> memberships;
    for (const auto &membership : entityMemberships)
        memberships.push_back(membership.toString());
    std::vector<std::string> claims;
    for (const auto &claim : orgs)
        claims.push_back(claim.toString());
    return ValueText("UserData")
        .field("id", id)
        .field("name", name)
        .field("email", email)
        .field("memberships", std::to_string(this->memberships.size()) + " entries")
        .field("orgName", valueText(orgName))
        .field("isSuperAdmin", valueText(isSuperAdmin))
        .field("entityMemberships", valueText(memberships))
        .field("orgs", valueText(claims))
        .field("sammelOrgId", valueText(sammelOrgId))
        .field("personalEntityId", valueText(personalEntityId))
        .str();
}

Result<UserData> UserDataMapper::fromJson(std::string_view text)
{
    auto parsed = BoundedJson::parse(text);
    if (!parsed)
        return Failure::decoding("user data is not JSON: " +
                                 parsed.failure().message().value_or(""));
    return UserData::fromJsonValue(*parsed);
}

} // namespace zavro

std::size_t std::hash<zavro::UserData>::operator()(const zavro::UserData &data) const noexcept
{
    // Equal values must hash equally. That holds because the text is built from the same fields
    // operator== compares, in a fixed order.
    return std::hash<std::string>{}(data.toJson());
}
