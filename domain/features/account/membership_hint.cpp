#include "domain/features/account/membership_hint.h"

#include "core/json/json_members.h"
#include "core/time/iso_time.h"
#include "domain/features/account/json_record_fields.h"
#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

std::int64_t truncatedCount(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return 0;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // A peer may send any real; only finite values inside the range have a count.
        const double value = it->get<double>();
        if (!(value > -9.2e18 && value < 9.2e18))
            return 0;
        return static_cast<std::int64_t>(value);
    }
    return 0;
}

const nlohmann::ordered_json &arrayOrEmpty(const nlohmann::ordered_json &object, const char *key)
{
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

} // namespace

nlohmann::ordered_json MembershipHint::toJson() const
{
    auto orgs = nlohmann::ordered_json::array();
    for (const auto &org : organizations) {
        auto entities = nlohmann::ordered_json::array();
        for (const auto &entity : org.entities)
            entities.push_back({{"id", entity.id}, {"name", entity.name}});
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["id"] = org.id;
        json["name"] = org.name;
        json["slug"] = jsonTextOrNull(org.slug);
        json["organizationTypeSlug"] = jsonTextOrNull(org.organizationTypeSlug);
        json["isAdmin"] = org.isAdmin;
        json["entities"] = std::move(entities);
        orgs.push_back(std::move(json));
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["organizationCount"] = organizationCount;
    json["entityMembershipCount"] = entityMembershipCount;
    json["organizations"] = std::move(orgs);
    json["fetchedAt"] = formatIsoTimeUtc(fetchedAt);
    return json;
}

Result<MembershipHint> MembershipHint::fromJson(const nlohmann::ordered_json &json)
{
    if (auto object = requireRecordObject(json, "MembershipHint"); !object)
        return object.failure();
    const auto fetched = jsonText(json, "fetchedAt");
    const auto time = fetched ? parseIsoTime(*fetched) : std::nullopt;
    if (!time || !time->hasZone)
        return Failure::decoding("MembershipHint: fetchedAt is not a UTC time");
    MembershipHint hint;
    hint.organizationCount = truncatedCount(json, "organizationCount");
    hint.entityMembershipCount = truncatedCount(json, "entityMembershipCount");
    hint.fetchedAt = time->time;
    for (const auto &element : arrayOrEmpty(json, "organizations")) {
        if (!element.is_object())
            continue;
        MembershipHintOrg org;
        org.id = recordOptionalText(element, "id").value_or("");
        org.name = recordOptionalText(element, "name").value_or("");
        org.slug = jsonText(element, "slug");
        org.organizationTypeSlug = jsonText(element, "organizationTypeSlug");
        const auto admin = element.find("isAdmin");
        org.isAdmin = admin != element.end() && admin->is_boolean() && admin->get<bool>();
        for (const auto &entity : arrayOrEmpty(element, "entities")) {
            if (!entity.is_object())
                continue;
            org.entities.push_back({recordOptionalText(entity, "id").value_or(""),
                                    recordOptionalText(entity, "name").value_or("")});
        }
        hint.organizations.push_back(std::move(org));
    }
    return hint;
}

std::string MembershipHint::toString() const
{
    return "MembershipHint(orgs: " + std::to_string(organizationCount) +
           ", memberships: " + std::to_string(entityMembershipCount) +
           ", fetchedAt: " + valueText(fetchedAt) + ")";
}

} // namespace zavro
