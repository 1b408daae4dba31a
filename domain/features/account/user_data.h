#pragma once

#include "domain/features/account/entity_membership.h"
#include "domain/features/account/team_membership.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The signed-in account's data as the account session row keeps it, one JSON text in its
/// `user_data` column. Built from every sign-in and refresh answer; read back into the session.
/// Immutable value; equality compares every field.
struct UserData
{
    std::string id;
    std::string name;
    std::string email;
    /// Always written empty by this client; entries an earlier one stored are read and kept.
    std::vector<Membership> memberships;
    std::optional<std::string> orgName;
    bool isSuperAdmin = false;
    std::vector<EntityMembership> entityMemberships;
    std::vector<OrgClaim> orgs;
    std::optional<std::string> sammelOrgId;
    std::optional<std::string> personalEntityId;

    bool operator==(const UserData &) const = default;

    /// Keys "id", "name", "email", "memberships", "org_name", "is_super_admin",
    /// "entity_memberships", "orgs", "sammel_org_id", "personal_entity_id"; absent values null.
    nlohmann::ordered_json toJsonValue() const;
    /// The JSON text of `toJsonValue`: what the column holds.
    std::string toJson() const;
    /// "id", "name", "email" and "memberships" are required; the lists default to empty and
    /// the flag to false. A stored unknown role or tagging mode fails the whole record.
    static Result<UserData> fromJsonValue(const nlohmann::ordered_json &json);
    std::string toString() const;
};

/// Reads the stored text of a `UserData`.
class UserDataMapper
{
public:
    /// Text that is not JSON, or JSON that does not decode, is a Decoding failure.
    static Result<UserData> fromJson(std::string_view text);
};

/// The column converter of `user_data`: the column always holds a value.
class UserDataConverter
{
public:
    static Result<UserData> fromColumn(std::string_view text)
    {
        return UserDataMapper::fromJson(text);
    }
    static std::string toColumn(const UserData &data) { return data.toJson(); }
};

} // namespace zavro

template <> struct std::hash<zavro::UserData>
{
    std::size_t operator()(const zavro::UserData &data) const noexcept;
};
