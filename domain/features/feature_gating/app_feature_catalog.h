#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace zavro {

/// The optional features that can be switched per device. The names are what the user's
/// overrides are stored under.
enum class AppFeature {
    SessionStats,
    TacticsBoards,
    ExternalPresentation,
    VoiceChannels,
    PlaybackV2
};
enum class AppFeatureStage { Stable, Experimental, Internal };
/// In the order the features page lists them.
enum class AppFeatureCategory { Session, Team, Personal, Diagnostics };
enum class AppFeaturePlatform { Ios, Android, Macos, Windows };
enum class FeatureUnavailableReason {
    InternalOnly,
    RemoteKillSwitch,
    UnsupportedPlatform,
    UserDisabled
};

/// The platform this client counts as. The desktop build on Linux is the same client as the
/// macOS one, so it offers exactly what the macOS build offers.
inline constexpr AppFeaturePlatform thisClientPlatform = AppFeaturePlatform::Macos;

/// "sessionStats", "tacticsBoards", "externalPresentation", "voiceChannels", "playbackV2".
std::string_view appFeatureName(AppFeature feature);
/// The feature of a stored name; none for any other text.
std::optional<AppFeature> appFeatureFromName(std::string_view name);

/// One entry of the catalogue.
struct AppFeatureDefinition
{
    AppFeature feature = AppFeature::SessionStats;
    AppFeatureStage stage = AppFeatureStage::Stable;
    AppFeatureCategory category = AppFeatureCategory::Session;
    /// The position inside its category.
    int sortOrder = 0;
    bool enabledByDefault = false;
    /// The features page offers a switch for it.
    bool userToggleable = false;
    /// None: every platform.
    std::optional<std::set<AppFeaturePlatform>> platforms;
    bool operator==(const AppFeatureDefinition &) const = default;
};

/// Available, or unavailable for a reason.
struct FeatureAvailability
{
    /// None while the feature is available.
    std::optional<FeatureUnavailableReason> unavailableReason;

    static FeatureAvailability available() { return {}; }
    static FeatureAvailability unavailable(FeatureUnavailableReason reason) { return {reason}; }
    bool isAvailable() const { return !unavailableReason.has_value(); }
    bool operator==(const FeatureAvailability &) const = default;
};

/// The fixed list of switchable features with their stage, category, order and defaults.
class AppFeatureCatalog
{
public:
    /// Every feature has one.
    static const AppFeatureDefinition &definitionOf(AppFeature feature);
    /// All definitions, in the order of `AppFeature`.
    static const std::vector<AppFeatureDefinition> &all();
};

/// Whether a feature is available, first match wins: an internal stage, the remote kill switch,
/// a platform list without this client's platform, then the user's override or, without one,
/// the default.
FeatureAvailability evaluateFeatureAvailability(const AppFeatureDefinition &definition,
                                                bool remoteKillSwitch,
                                                std::optional<bool> userOverride);

} // namespace zavro
