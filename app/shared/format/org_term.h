#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class AppLocalizations;

/// The six words an organisation type uses in one language.
struct OrganizationWordings
{
    std::string organization;
    std::string organizations;
    std::string team;
    std::string teams;
    std::string member;
    std::string members;

    bool operator==(const OrganizationWordings &) const = default;
};

/// An organisation type by its slug, with its words by language code ("de", "en"), in the order
/// the codes sort.
struct OrganizationType
{
    std::string slug;
    std::map<std::string, OrganizationWordings> wordings;

    bool operator==(const OrganizationType &) const = default;
};

/// The built-in types: club, school and personal.
class OrgTermDefaults
{
public:
    /// The type of that slug; an unknown slug gives a type without wordings.
    static OrganizationType forSlug(std::string_view slug);
};

/// The words for organisation, team and member in the current language.
class OrgTerm
{
public:
    /// The club words in the catalogue's language: the App always speaks of clubs.
    static OrganizationWordings of(const AppLocalizations &l10n);
    /// The type's words for the language code, else its German ones, else its first ones, else
    /// the generic words of the language.
    static OrganizationWordings resolve(const OrganizationType &type,
                                        std::string_view languageCode);
};

} // namespace zavro
