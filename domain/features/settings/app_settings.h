#pragma once

#include "core/result/result.h"
#include "domain/features/downloads/storage_full_policy.h"
#include "domain/features/feature_gating/app_feature_catalog.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

enum class AppLanguage { De, En };
enum class ThemeMode { Dark, Light, System };

/// "de" or "en": the stored text and the catalogue's name.
std::string_view appLanguageCode(AppLanguage language);
/// "dark", "light", "system".
std::string_view themeModeName(ThemeMode mode);
/// "askUser", "evictOldest".
std::string_view storageFullPolicyName(StorageFullPolicy policy);

/// The device-wide preferences, one record stored as one JSON object under "settings". The
/// defaults are those of a fresh install. The fields are in the order of the stored keys.
struct AppSettings
{
    AppLanguage language = AppLanguage::De;
    ThemeMode themeMode = ThemeMode::Dark;
    /// Kept and written back unchanged.
    std::optional<std::string> authIdentifier;
    bool allowPlaybackOnMobileData = true;
    bool allowDownloadOnMobileData = false;
    /// None until the user was asked whether live sessions are downloaded automatically.
    std::optional<bool> autoDownload;
    bool inAppNotificationsEnabled = true;
    bool automaticUpdateChecks = true;
    bool debugEnabled = false;
    std::int64_t storageBudgetGb = 30;
    StorageFullPolicy storageFullPolicy = StorageFullPolicy::AskUser;
    /// The user's per-device feature switches by feature name, in the order they were stored. A
    /// feature without an entry follows its catalogue default.
    std::vector<std::pair<std::string, bool>> featureOverrides;

    bool operator==(const AppSettings &) const = default;

    /// The override stored for `feature`, or none.
    std::optional<bool> featureOverride(AppFeature feature) const;

    /// All twelve keys, always, in field order; the two optional fields as null when unset.
    nlohmann::ordered_json toJson() const;
    std::string toJsonText() const;
    /// Missing keys take the defaults, except "language" and "theme_mode", which are required.
    /// Unknown keys are ignored. A value of the wrong type or an unknown enumeration text fails.
    static Result<AppSettings> fromJson(const nlohmann::ordered_json &json);
    static Result<AppSettings> fromJsonText(std::string_view text);

    /// "AppSettings(language: de, themeMode: dark, ...)".
    std::string toString() const;
};

} // namespace zavro
