#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zavro {

/// One party's entry in the theme.
struct ThemePartyBrandingData
{
    std::string partyId;
    std::string displayName;
    std::string abbreviation;
    std::string crestAssetUrl;
    std::string primaryColor;
    std::string secondaryColor;
    std::string kitJerseyColor;

    nlohmann::ordered_json toJson() const;
    bool operator==(const ThemePartyBrandingData &) const = default;
};

/// The theme of a manifest: the engine's one built-in look and a branding entry per party.
struct ResolvedThemeData
{
    std::vector<ThemePartyBrandingData> parties;

    nlohmann::ordered_json toJson() const;
    bool operator==(const ResolvedThemeData &) const = default;
};

/// The built-in theme. Stateless.
class SystemDefaultThemeProvider
{
public:
    /// `parties` as the caller of the projection gave them; a party without a non-empty text id
    /// is left out but still uses up its palette position.
    ResolvedThemeData resolve(const nlohmann::ordered_json &parties) const;
    /// The display name of a party's `name`: a text as it is; of a map its "de", else its "en",
    /// else its first text entry; else the empty text.
    static std::string displayName(const nlohmann::ordered_json &name);
};

/// Holds the theme provider of a manifest generator.
class ThemeResolver
{
public:
    ResolvedThemeData resolve(const nlohmann::ordered_json &parties) const
    {
        return m_provider.resolve(parties);
    }

private:
    SystemDefaultThemeProvider m_provider;
};

} // namespace zavro
