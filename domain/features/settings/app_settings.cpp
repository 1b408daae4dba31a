/*
 * Converts the settings record to and from JSON and renders it as readable text. Three name tables
 * tie enumeration values to their stored texts and serve both writing, through nameOf, and
 * reading, through readEnum, so the two directions agree. Small typed readers turn a key into a
 * Result; fromJson runs them in turn and gives up at the first failure, so a caller gets a whole
 * record or none. The key strings are written out in both toJson and fromJson and have to match.
 */
#include "domain/features/settings/app_settings.h"

#include "core/json/bounded_json.h"
#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// The texts in these tables are the stored form: after renaming one, readEnum refuses records that
// still hold the old text. A new enumerator needs a row as well, or it is written as an empty text
// that cannot be read back.
constexpr std::array<std::pair<AppLanguage, std::string_view>, 2> languageNames{{
    {AppLanguage::De, "de"},
    {AppLanguage::En, "en"},
}};
constexpr std::array<std::pair<ThemeMode, std::string_view>, 3> themeNames{{
    {ThemeMode::Dark, "dark"},
    {ThemeMode::Light, "light"},
    {ThemeMode::System, "system"},
}};
constexpr std::array<std::pair<StorageFullPolicy, std::string_view>, 2> policyNames{{
    {StorageFullPolicy::AskUser, "askUser"},
    {StorageFullPolicy::EvictOldest, "evictOldest"},
}};

// A value without a row gives an empty view, not an error. The views point at string literals, so
// callers may keep them.
template <typename E, std::size_t N>
std::string_view nameOf(const std::array<std::pair<E, std::string_view>, N> &names, E value)
{
    for (const auto &[v, name] : names)
        if (v == value)
            return name;
    return {};
}

// `expected` brings its own article, giving for instance: settings: "debug_enabled" is not a flag.
Failure badType(const char *key, const char *expected)
{
    return Failure::decoding(std::string{"settings: \""} + key + "\" is not " + expected);
}

/// The enumeration stored under `key` by its name.
template <typename E, std::size_t N>
Result<E> readEnum(const Json &json, const char *key,
                   const std::array<std::pair<E, std::string_view>, N> &names)
{
    const auto it = json.find(key);
    // A stored null counts as a missing key, here and in the other readers.
    if (it == json.end() || it->is_null())
        return Failure::decoding(std::string{"settings: \""} + key + "\" is missing");
    if (!it->is_string())
        return badType(key, "a text");
    // get_ref throws when the value is not a string, so the type test above has to come first.
    const auto &text = it->get_ref<const std::string &>();
    // The match is exact and case-sensitive: "dark" gives ThemeMode::Dark, while "Dark" ends in
    // the failure below.
    for (const auto &[value, name] : names)
        if (name == text)
            return value;
    return Failure::decoding(std::string{"settings: unknown enum value \""} + text + "\" for \"" +
                             key + "\"");
}

// Only an absent or null key takes the fallback. A text that is present but unknown still fails in
// readEnum, so a damaged value is reported instead of being replaced by the default.
template <typename E, std::size_t N>
Result<E> readEnumOr(const Json &json, const char *key,
                     const std::array<std::pair<E, std::string_view>, N> &names, E fallback)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return fallback;
    return readEnum(json, key, names);
}

// No conversion is attempted: 0 or "false" under a flag key is a failure, not false, and makes
// fromJson refuse the whole record.
Result<bool> readBool(const Json &json, const char *key, bool fallback)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return fallback;
    if (!it->is_boolean())
        return badType(key, "a flag");
    return it->get<bool>();
}

// Keeps three outcomes apart: a flag, a successful Result holding nullopt for an absent or null
// key, and a failure for another type.
Result<std::optional<bool>> readOptionalBool(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::optional<bool>{};
    if (!it->is_boolean())
        return badType(key, "a flag");
    return std::optional<bool>{it->get<bool>()};
}

Result<std::optional<std::string>> readOptionalText(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::optional<std::string>{};
    if (!it->is_string())
        return badType(key, "a text");
    return std::optional<std::string>{it->get<std::string>()};
}

/// A whole number: 30.0 is not one.
Result<std::int64_t> readInteger(const Json &json, const char *key, std::int64_t fallback)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return fallback;
    // In nlohmann's library is_number_integer is also true for unsigned values, so they are
    // excluded here and range-checked below. The parser stores 30 as unsigned and -5 as signed;
    // this branch takes the -5.
    if (it->is_number_integer() && !it->is_number_unsigned())
        return it->get<std::int64_t>();
    // The bound is tested before the cast: 9223372036854775807 still fits, one more falls through
    // to the failure instead of turning negative.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return std::int64_t(it->get<std::uint64_t>());
    return badType(key, "a whole number");
}

// The names are not compared with the catalogue, so an entry for an unknown feature survives
// loading and saving until SetFeatureEnabledUseCase rewrites the list.
Result<std::vector<std::pair<std::string, bool>>> readOverrides(const Json &json)
{
    std::vector<std::pair<std::string, bool>> overrides;
    const auto it = json.find("feature_overrides");
    if (it == json.end() || it->is_null())
        return overrides;
    if (!it->is_object())
        return badType("feature_overrides", "an object");
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        // One entry that is not a flag fails the whole map; the entries collected so far are
        // discarded.
        if (!entry.value().is_boolean())
            return badType("feature_overrides", "a map of flags");
        overrides.emplace_back(entry.key(), entry.value().get<bool>());
    }
    return overrides;
}

} // namespace

std::string_view appLanguageCode(AppLanguage language)
{
    return nameOf(languageNames, language);
}

std::string_view themeModeName(ThemeMode mode)
{
    return nameOf(themeNames, mode);
}

std::string_view storageFullPolicyName(StorageFullPolicy policy)
{
    return nameOf(policyNames, policy);
}

// A linear search in which the first match wins. The result separates "switched off" (false) from
// "no override" (nullopt), which a plain bool could not.
std::optional<bool> AppSettings::featureOverride(AppFeature feature) const
{
    const auto name = appFeatureName(feature);
    for (const auto &[key, enabled] : featureOverrides)
        if (key == name)
            return enabled;
    return std::nullopt;
}

Json AppSettings::toJson() const
{
    // ordered_json keeps insertion order, so the sequence of these assignments is the key order of
    // the stored text.
    Json json = Json::object();
    json["language"] = std::string{appLanguageCode(language)};
    json["theme_mode"] = std::string{themeModeName(themeMode)};
    // Both arms of the conditional need one common type, hence the explicit Json around nullptr.
    json["auth_identifier"] = authIdentifier ? Json(*authIdentifier) : Json(nullptr);
    json["allow_playback_on_mobile_data"] = allowPlaybackOnMobileData;
    json["allow_download_on_mobile_data"] = allowDownloadOnMobileData;
    json["auto_download"] = autoDownload ? Json(*autoDownload) : Json(nullptr);
    json["in_app_notifications_enabled"] = inAppNotificationsEnabled;
    json["automatic_update_checks"] = automaticUpdateChecks;
    json["debug_enabled"] = debugEnabled;
    json["storage_budget_gb"] = storageBudgetGb;
    json["storage_full_policy"] = std::string{storageFullPolicyName(storageFullPolicy)};
    // Starting from an object makes an empty override list come out as {}; a default-constructed
    // Json would be written as null.
    Json overrides = Json::object();
    for (const auto &[name, enabled] : featureOverrides)
        overrides[name] = enabled;
    json["feature_overrides"] = std::move(overrides);
    return json;
}

std::string AppSettings::toJsonText() const
{
    return BoundedJson::dump(toJson());
}

Result<AppSettings> AppSettings::fromJson(const Json &json)
{
    if (!json.is_object())
        return Failure::decoding("settings: not a JSON object");
    AppSettings settings;
    // An untouched second instance supplies the fallbacks, so the default values stay written in
    // one place, the member initialisers of AppSettings.
    const AppSettings defaults;
    auto language = readEnum(json, "language", languageNames);
    if (!language)
        return language.failure();
    settings.language = *language;
    auto theme = readEnum(json, "theme_mode", themeNames);
    if (!theme)
        return theme.failure();
    settings.themeMode = *theme;
    auto authIdentifier = readOptionalText(json, "auth_identifier");
    if (!authIdentifier)
        return authIdentifier.failure();
    settings.authIdentifier = *authIdentifier;
    auto playback =
        readBool(json, "allow_playback_on_mobile_data", defaults.allowPlaybackOnMobileData);
    if (!playback)
        return playback.failure();
    settings.allowPlaybackOnMobileData = *playback;
    auto download =
        readBool(json, "allow_download_on_mobile_data", defaults.allowDownloadOnMobileData);
    if (!download)
        return download.failure();
    settings.allowDownloadOnMobileData = *download;
    auto autoDownload = readOptionalBool(json, "auto_download");
    // The test and the star below act on the Result, not on the optional inside it. A stored null
    // therefore passes as a success, and nullopt is assigned.
    if (!autoDownload)
        return autoDownload.failure();
    settings.autoDownload = *autoDownload;
    auto notifications =
        readBool(json, "in_app_notifications_enabled", defaults.inAppNotificationsEnabled);
    if (!notifications)
        return notifications.failure();
    settings.inAppNotificationsEnabled = *notifications;
    auto updates = readBool(json, "automatic_update_checks", defaults.automaticUpdateChecks);
    if (!updates)
        return updates.failure();
    settings.automaticUpdateChecks = *updates;
    auto debug = readBool(json, "debug_enabled", defaults.debugEnabled);
    if (!debug)
        return debug.failure();
    settings.debugEnabled = *debug;
    // No lower limit is applied while loading: the minimum of 2 belongs to
    // SetStorageBudgetGbUseCase, so a stored 1 is loaded as 1.
    auto budget = readInteger(json, "storage_budget_gb", defaults.storageBudgetGb);
    if (!budget)
        return budget.failure();
    settings.storageBudgetGb = *budget;
    auto policy = readEnumOr(json, "storage_full_policy", policyNames, defaults.storageFullPolicy);
    if (!policy)
        return policy.failure();
    settings.storageFullPolicy = *policy;
    auto overrides = readOverrides(json);
    if (!overrides)
        return overrides.failure();
    // Moving out of the Result hands over the vector without copying its strings.
    settings.featureOverrides = std::move(overrides).value();
    return settings;
}

// A text that does not parse returns the parser's failure unchanged; the shape and the types are
// checked only afterwards, in fromJson.
Result<AppSettings> AppSettings::fromJsonText(std::string_view text)
{
    auto json = BoundedJson::parse(text);
    if (!json)
        return json.failure();
    return fromJson(*json);
}

std::string AppSettings::toString() const
{
    std::string overrides;
    // The separator depends on the text built so far: empty before the first entry, ", " before
    // the later ones, so none is left trailing.
    for (const auto &[name, enabled] : featureOverrides)
        overrides += (overrides.empty() ? "" : ", ") + name + ": " + valueText(enabled);
    const auto flag = [](bool value) { return valueText(value); };
    return ValueText("AppSettings")
        .field("language", appLanguageCode(language))
        .field("themeMode", themeModeName(themeMode))
        .field("authIdentifier", valueText(authIdentifier))
        .field("allowPlaybackOnMobileData", valueText(allowPlaybackOnMobileData))
        .field("allowDownloadOnMobileData", valueText(allowDownloadOnMobileData))
        .field("autoDownload", optionalText(autoDownload, flag))
        .field("inAppNotificationsEnabled", valueText(inAppNotificationsEnabled))
        .field("automaticUpdateChecks", valueText(automaticUpdateChecks))
        .field("debugEnabled", valueText(debugEnabled))
        .field("storageBudgetGb", std::to_string(storageBudgetGb))
        .field("storageFullPolicy", storageFullPolicyName(storageFullPolicy))
        .field("featureOverrides", "{" + overrides + "}")
        .str();
}

} // namespace zavro
