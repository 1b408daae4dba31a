#include "data/services/remote/responses/membership_summary.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

std::int64_t countOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return 0;
    if (it->is_number_integer() && !it->is_number_unsigned())
        return it->get<std::int64_t>();
    const double number = it->get<double>();
    if (!std::isfinite(number) || std::abs(number) > 9.2e18)
        return 0;
    return static_cast<std::int64_t>(std::trunc(number));
}

} // namespace

MembershipHint membershipHintFromAnswer(const Json &answer,
                                        std::chrono::system_clock::time_point fetchedAt)
{
    MembershipHint hint;
    hint.fetchedAt = fetchedAt;
    if (!answer.is_object())
        return hint;
    const auto data = answer.find("data");
    const Json &source = data != answer.end() && data->is_object() ? *data : answer;
    hint.organizationCount = countOf(source, "organizationCount");
    hint.entityMembershipCount = countOf(source, "entityMembershipCount");
    const auto organizations = source.find("organizations");
    if (organizations == source.end() || !organizations->is_array())
        return hint;
    for (const auto &element : *organizations) {
        if (!element.is_object())
            continue;
        MembershipHintOrg org;
        org.id = jsonMemberText(element, "id");
        org.name = jsonMemberText(element, "name");
        org.slug = jsonText(element, "slug");
        org.organizationTypeSlug = jsonText(element, "organizationTypeSlug");
        const auto admin = element.find("isAdmin");
        org.isAdmin = admin != element.end() && admin->is_boolean() && admin->get<bool>();
        if (const auto entities = element.find("entities");
            entities != element.end() && entities->is_array()) {
            for (const auto &entity : *entities) {
                if (entity.is_object())
                    org.entities.push_back(
                        {jsonMemberText(entity, "id"), jsonMemberText(entity, "name")});
            }
        }
        hint.organizations.push_back(std::move(org));
    }
    return hint;
}

} // namespace zavro
