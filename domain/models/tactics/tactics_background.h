#pragma once

#include "domain/models/tactics/tactics_board.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// A built-in pitch picture. Titles exist in German only and show as they stand in both
/// languages.
struct TacticsBackgroundTemplate
{
    std::string slug;
    std::string title;

    bool operator==(const TacticsBackgroundTemplate &) const = default;
};

/// The built-in pictures of a sport, in their fixed order; none for an absent or unknown sport.
std::vector<TacticsBackgroundTemplate>
templatesForSport(const std::optional<std::string> &sportSlug);
/// Whether `slug` names one of the built-in pictures of any sport. Only such slugs may become a
/// resource name: a slug from a document or the server is never a path.
bool isBuiltInTacticsTemplate(std::string_view slug);

/// How the team's tactics configuration resolves background references. Empty before it arrives
/// and after a failed fetch.
struct TacticsBackgroundResolution
{
    /// Reference to the key of a built-in picture.
    std::map<std::string, std::string> assetKeys;
    /// Reference to an absolute picture URL.
    std::map<std::string, std::string> imageUrls;

    std::optional<std::string> assetKeyFor(const std::string &reference) const;
    std::optional<std::string> urlFor(const std::string &reference) const;

    bool operator==(const TacticsBackgroundResolution &) const = default;
};

/// The reference forms a board's background takes.
struct TacticsBackgroundRefs
{
    static constexpr std::string_view assetPrefix = "asset:";
    static constexpr std::string_view templatePrefix = "template:";
    static constexpr std::string_view entityBackgroundPrefix = "entity-bg:";

    static std::string asset(std::string_view slug) { return std::string{assetPrefix} += slug; }
    static std::string entityBackground(std::string_view id)
    {
        return std::string{entityBackgroundPrefix} += id;
    }
};

/// What a background reference shows.
struct TacticsBackgroundPicture
{
    enum class Kind { Placeholder, BuiltIn, Url };
    Kind kind = Kind::Placeholder;
    /// The built-in picture's slug (always a built-in template slug), or the https URL.
    std::string source;
    /// Under the placeholder's icon; empty for none.
    std::string caption;

    bool operator==(const TacticsBackgroundPicture &) const = default;
};

/// The picture of `reference`: "asset:" a built-in slug; "template:" through the resolution's
/// asset key (only a built-in slug counts), else its URL; "entity-bg:" through the resolution's
/// URL, else the placeholder captioned with the team background's name. URLs count only over
/// https. Anything else, an absent reference included, is the placeholder.
TacticsBackgroundPicture
resolveTacticsBackground(const std::optional<std::string> &reference,
                         const TacticsBackgroundResolution &resolution,
                         const std::vector<TacticsBackground> &backgrounds);

} // namespace zavro
