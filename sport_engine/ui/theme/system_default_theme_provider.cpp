/*
 * Builds the default theme from the parties of a manifest and writes it as JSON. resolve walks the
 * party array, skips unusable entries, and for the others derives a display name, a colour pair
 * from the palette, an abbreviation and a crest drawn by InitialsCrestGenerator. The colours
 * depend on a party's position in the input alone, so the same list gives the same theme.
 * Malformed input leads to fewer or emptier entries, not to an error.
 */
#include "sport_engine/ui/theme/system_default_theme_provider.h"

#include "sport_engine/ui/theme/initials_crest_generator.h"

#include <array>
#include <utility>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Pairs of background and text colour, picked by party position. Reordering them changes the
// colours of existing parties.
constexpr std::array<std::pair<const char *, const char *>, 8> palette = {{
    {"#2563EB", "#FFFFFF"},
    {"#DC2626", "#FFFFFF"},
    {"#16A34A", "#FFFFFF"},
    {"#CA8A04", "#FFFFFF"},
    {"#7C3AED", "#FFFFFF"},
    {"#0891B2", "#FFFFFF"},
    {"#DB2777", "#FFFFFF"},
    {"#475569", "#FFFFFF"},
}};

} // namespace

Json ThemePartyBrandingData::toJson() const
{
    Json json = Json::object();
    json["partyId"] = partyId;
    json["displayName"] = displayName;
    json["abbreviation"] = abbreviation;
    json["crestAssetUrl"] = crestAssetUrl;
    json["primaryColor"] = primaryColor;
    json["secondaryColor"] = secondaryColor;
    json["kitJerseyColor"] = kitJerseyColor;
    return json;
}

// Everything but the parties is fixed here. ordered_json keeps keys in insertion order, so the
// order of these statements is the order in the output.
Json ResolvedThemeData::toJson() const
{
    Json json = Json::object();
    json["schemaVersion"] = 1;
    json["name"] = Json::object();
    json["name"]["de"] = "Zavro-Standard";
    json["name"]["en"] = "Zavro Default";
    json["primaryColor"] = "#0B1A33";
    json["secondaryColor"] = "#FFFFFF";
    json["accentColor"] = "#3F76C2";
    json["fontFamily"] = "Inter";
    json["tournamentName"] = nullptr;
    json["tournamentLogoAssetUrl"] = nullptr;
    json["parties"] = Json::array();
    for (const auto &party : parties)
        json["parties"].push_back(party.toJson());
    json["sponsors"] = Json::array();
    return json;
}

std::string SystemDefaultThemeProvider::displayName(const Json &name)
{
    if (name.is_string())
        return name.get<std::string>();
    if (!name.is_object())
        return {};
    // A language whose value is not a string is passed over like a missing one: {"de": null, "en":
    // "Lions"} gives "Lions".
    for (const char *language : {"de", "en"}) {
        const auto it = name.find(language);
        if (it != name.end() && it->is_string())
            return it->get<std::string>();
    }
    for (const auto &value : name)
        if (value.is_string())
            return value.get<std::string>();
    return {};
}

ResolvedThemeData SystemDefaultThemeProvider::resolve(const Json &parties) const
{
    ResolvedThemeData theme;
    if (!parties.is_array())
        return theme;
    for (std::size_t i = 0; i < parties.size(); ++i) {
        const Json &party = parties[i];
        if (!party.is_object())
            continue;
        const auto id = party.find("id");
        // The order of the tests matters: get_ref throws on a value that is not a string, so
        // is_string must have passed before the text is looked at.
        if (id == party.end() || !id->is_string() || id->get_ref<const std::string &>().empty())
            continue;
        const auto name = party.find("name");
        // A party without a name stays in the theme with an empty display name; its abbreviation
        // and crest then show "?".
        const std::string display = name == party.end() ? std::string() : displayName(*name);
        // The index wraps around the eight pairs: party 8 gets the same colours as party 0. It
        // counts skipped entries too.
        const auto &[primary, secondary] = palette[i % palette.size()];
        ThemePartyBrandingData branding;
        branding.partyId = id->get<std::string>();
        branding.displayName = display;
        branding.abbreviation = InitialsCrestGenerator::extractInitials(display);
        branding.crestAssetUrl = InitialsCrestGenerator::dataUrl(display, primary, secondary);
        branding.primaryColor = primary;
        branding.secondaryColor = secondary;
        branding.kitJerseyColor = primary;
        theme.parties.push_back(std::move(branding));
    }
    return theme;
}

} // namespace zavro
