/*
 * Supplies the words for organisation, team and member from built-in tables and picks one
 * language's set. `of` feeds the club type from `forSlug` into `resolve`, which walks a chain of
 * fallbacks and so has an answer for every input. Results are returned by value and no state is
 * kept.
 */
#include "app/shared/format/org_term.h"

#include "app/shared/l10n/app_localizations.h"

namespace zavro {

OrganizationType OrgTermDefaults::forSlug(std::string_view slug)
{
    if (slug == "club")
        return {
            "club",
            {{"de", {"Verein", "Vereine", "Mannschaft", "Mannschaften", "Mitglied", "Mitglieder"}},
             {"en", {"Club", "Clubs", "Team", "Teams", "Member", "Members"}}}};
    if (slug == "school")
        return {"school",
                {{"de", {"Schule", "Schulen", "Klasse", "Klassen", "Mitglied", "Mitglieder"}},
                 {"en", {"School", "Schools", "Class", "Classes", "Member", "Members"}}}};
    if (slug == "personal")
        return {
            "personal",
            {{"de", {"Persönlich", "Persönlich", "Profil", "Profile", "Mitglied", "Mitglieder"}},
             {"en", {"Personal", "Personal", "Profile", "Profiles", "Member", "Members"}}}};
    return {std::string(slug), {}};
}

OrganizationWordings OrgTerm::of(const AppLocalizations &l10n)
{
    const auto locale = l10n.localeName();
    // When no separator is found, `substr` keeps the whole name: "de" stays "de", while "en_US"
    // and "en-US" both become "en".
    return resolve(OrgTermDefaults::forSlug("club"), locale.substr(0, locale.find_first_of("_-")));
}

OrganizationWordings OrgTerm::resolve(const OrganizationType &type, std::string_view languageCode)
{
    if (const auto it = type.wordings.find(std::string(languageCode)); it != type.wordings.end())
        return it->second;
    if (const auto it = type.wordings.find("de"); it != type.wordings.end())
        return it->second;
    // The map sorts its codes, so a type with only "fr" and "it" answers a request for "en" with
    // the "fr" words.
    if (!type.wordings.empty())
        return type.wordings.begin()->second;
    // Reached only when the type has no wordings, as for an unknown slug. Any code other than
    // exactly "en" gets the German words below.
    if (languageCode == "en")
        return {"Organization", "Organizations", "Team", "Teams", "Member", "Members"};
    return {"Organisation", "Organisationen", "Team", "Teams", "Mitglied", "Mitglieder"};
}

} // namespace zavro
