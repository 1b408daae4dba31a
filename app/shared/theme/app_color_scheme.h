#pragma once

#include <cstdint>

namespace zavro {

/// The theme's accent, surface, text and status colours for screens that draw their own
/// controls, as 0xAARRGGBB. The accents, surfaces and texts are derived from the three seeds for
/// each brightness (the surfaces tinted with the primary hue); the status colours are fixed.
/// Views read them from the current theme, never as literals.
struct AppColorScheme
{
    /// The accents: the seeds' hues at the tone that stands out on this theme's surfaces.
    std::uint32_t primary = 0;
    std::uint32_t secondary = 0;
    std::uint32_t tertiary = 0;
    /// The window behind everything.
    std::uint32_t background = 0;
    /// Cards and dialogs.
    std::uint32_t surface = 0;
    /// Tiles and other elements on the background that stand out less than a card.
    std::uint32_t surfaceVariant = 0;
    /// Borders of cards, tiles and dialogs.
    std::uint32_t outline = 0;
    /// Text and icons on the surfaces, and less important text.
    std::uint32_t onSurface = 0;
    std::uint32_t onSurfaceVariant = 0;
    /// A destructive action: its button and border, the text on that button, the tile behind
    /// it, the tile's title and its icon.
    std::uint32_t error = 0;
    std::uint32_t onError = 0;
    std::uint32_t errorContainer = 0;
    std::uint32_t onErrorContainer = 0;
    std::uint32_t errorIcon = 0;
    /// A warning sign.
    std::uint32_t warning = 0;
    /// A message that something went well: its box, its border and its text.
    std::uint32_t successContainer = 0;
    std::uint32_t successOutline = 0;
    std::uint32_t onSuccessContainer = 0;
    /// Laid over a screen that waits and takes no input.
    std::uint32_t scrim = 0;
    /// The panel over the App while it gets ready, the same in both themes.
    std::uint32_t splash = 0;

    static AppColorScheme light();
    static AppColorScheme dark();
    /// The scheme of one brightness generated from the three seeds.
    static AppColorScheme fromSeeds(std::uint32_t primarySeed, std::uint32_t secondarySeed,
                                    std::uint32_t tertiarySeed, bool dark);

    bool operator==(const AppColorScheme &) const = default;
};

} // namespace zavro
