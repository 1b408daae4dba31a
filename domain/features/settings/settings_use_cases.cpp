/*
 * Changes preferences by copying the current record, altering the copy and handing the whole of it
 * to the repository. Each setter supplies only a lambda to rewrite, which calls current, the
 * lambda and store in that order. Because the repository publishes before it writes, a second
 * setter called while the first write is still running starts from the first one's result.
 */
#include "domain/features/settings/settings_use_cases.h"

#include "domain/features/settings/settings_repo.h"

#include <algorithm>

namespace zavro {

SettingsUseCase::SettingsUseCase(std::shared_ptr<SettingsRepo> settings)
    : m_settings(std::move(settings))
{}

AppSettings SettingsUseCase::current() const
{
    return m_settings->current();
}

QCoro::Task<Result<void>> SettingsUseCase::store(AppSettings settings)
{
    return m_settings->updateSettings(std::move(settings));
}

QCoro::Task<Result<void>> SetLanguageUseCase::call(AppLanguage language)
{
    return rewrite([language](AppSettings &s) { s.language = language; });
}

QCoro::Task<Result<void>> SetThemeUseCase::call(ThemeMode mode)
{
    return rewrite([mode](AppSettings &s) { s.themeMode = mode; });
}

std::optional<std::string> GetAuthIdentifierUseCase::call() const
{
    return current().authIdentifier;
}

QCoro::Task<Result<void>> SetAllowPlaybackOnMobileDataUseCase::call(bool allow)
{
    return rewrite([allow](AppSettings &s) { s.allowPlaybackOnMobileData = allow; });
}

QCoro::Task<Result<void>> SetAllowDownloadOnMobileDataUseCase::call(bool allow)
{
    return rewrite([allow](AppSettings &s) { s.allowDownloadOnMobileData = allow; });
}

QCoro::Task<Result<void>> SetAutoDownloadUseCase::call(bool enable)
{
    // Either answer ends the unset state; no setter here brings it back to none.
    return rewrite([enable](AppSettings &s) { s.autoDownload = enable; });
}

QCoro::Task<Result<void>> SetInAppNotificationsEnabledUseCase::call(bool enabled)
{
    return rewrite([enabled](AppSettings &s) { s.inAppNotificationsEnabled = enabled; });
}

QCoro::Task<Result<void>> SetAutomaticUpdateChecksUseCase::call(bool enabled)
{
    return rewrite([enabled](AppSettings &s) { s.automaticUpdateChecks = enabled; });
}

QCoro::Task<Result<void>> SetStorageBudgetGbUseCase::call(std::int64_t gb)
{
    // Raises small values instead of refusing them: 0 and 1 become 2, while 50 stays 50.
    return rewrite([gb](AppSettings &s) { s.storageBudgetGb = std::max(gb, minimumGb); });
}

QCoro::Task<Result<void>> SetStorageFullPolicyUseCase::call(StorageFullPolicy policy)
{
    return rewrite([policy](AppSettings &s) { s.storageFullPolicy = policy; });
}

QCoro::Task<Result<void>> SetFeatureEnabledUseCase::call(AppFeature feature, bool enabled)
{
    const auto &definition = AppFeatureCatalog::definitionOf(feature);
    // rewrite is a plain function, not a coroutine, and runs this lambda before it returns the
    // task, so the captures are not needed during the write.
    return rewrite([&definition, feature, enabled](AppSettings &s) {
        const auto name = appFeatureName(feature);
        // For a feature that is on by default, enabled = true gives keep = false and its entry is
        // dropped; enabled = false gives keep = true and the override is stored.
        const bool keep = enabled != definition.enabledByDefault;
        bool placed = false;
        std::vector<std::pair<std::string, bool>> kept;
        for (const auto &entry : s.featureOverrides) {
            if (!appFeatureFromName(entry.first))
                continue;
            if (entry.first != name) {
                kept.push_back(entry);
            } else if (keep) {
                // A switch already stored keeps its place.
                kept.emplace_back(entry.first, enabled);
                placed = true;
            }
        }
        // A feature without an earlier entry goes to the end, which preserves the stored order of
        // the others.
        if (keep && !placed)
            kept.emplace_back(std::string{name}, enabled);
        s.featureOverrides = std::move(kept);
    });
}

QCoro::Task<Result<void>> ResetFeatureOverridesUseCase::call()
{
    return rewrite([](AppSettings &s) { s.featureOverrides.clear(); });
}

} // namespace zavro
