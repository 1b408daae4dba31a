/*
 * Translates between the settings pages' strings, ints and bools and the domain's typed settings.
 * Reads take the repository's current record, or a default record without a repository; writes
 * start a use case in the task set and change no member here. A page therefore sees a change only
 * once the matching stream emits. The auto-download flag and the hidden team count are the
 * exceptions to reading on demand: they are cached from their own streams, and the feature rows
 * are rebuilt whenever `settingsChanged` fires.
 */
#include "app/features/settings/settings_controller.h"

#include "app/features/settings/settings_kinds.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/async/task_set.h"
#include "core/locator/service_locator.h"
#include "domain/features/downloads/auto_download_policy.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/settings/settings_use_cases.h"

#include <QVariantMap>

#include <algorithm>

namespace zavro {

namespace {

// Matches against the same names that `themeMode()` returns, so a value read from the property can
// be passed back. The match is exact and case-sensitive; anything else gives nullopt, which
// `chooseTheme` ignores.
std::optional<ThemeMode> themeModeOf(const QString &name)
{
    for (const auto mode : {ThemeMode::Dark, ThemeMode::Light, ThemeMode::System})
        if (name.toStdString() == themeModeName(mode))
            return mode;
    return std::nullopt;
}

// The inverse of `language()`. A new language must be added to this list too, or choosing it does
// nothing.
std::optional<AppLanguage> languageOf(const QString &code)
{
    for (const auto language : {AppLanguage::De, AppLanguage::En})
        if (code.toStdString() == appLanguageCode(language))
            return language;
    return std::nullopt;
}

// The inverse of `storageFullPolicy()`, with the same need to list every policy that can be
// chosen.
std::optional<StorageFullPolicy> policyOf(const QString &name)
{
    for (const auto policy : {StorageFullPolicy::AskUser, StorageFullPolicy::EvictOldest})
        if (name.toStdString() == storageFullPolicyName(policy))
            return policy;
    return std::nullopt;
}

// The length is passed along because a string_view need not end in a null character.
QString settingsText(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

SettingsControllerServices SettingsControllerServices::from(ServiceLocator &locator)
{
    SettingsControllerServices services;
    services.settings = locator.get<SettingsRepo>();
    services.features = locator.get<FeatureAvailabilityService>();
    services.autoDownload = locator.get<AutoDownloadPolicy>();
    services.visibility = locator.get<EntityVisibilityRepository>();
    return services;
}

SettingsController::SettingsController(SettingsControllerServices services, QObject *parent)
    : QObject(parent), m_tasks(std::make_unique<TaskSet>()),
      m_featureRows(std::make_unique<NamedRowsModel>(
          QByteArrayList{"name", "feature", "category", "experimental", "switchedOn", "header"}))
{
    // Connected before `attach`, whose closing `settingsChanged` then already fills the rows.
    connect(this, &SettingsController::settingsChanged, this,
            [this] { m_featureRows->setRows(featureRows()); });
    attach(std::move(services));
    m_featureRows->setRows(featureRows());
}

SettingsController::~SettingsController()
{
    // Ends the task set while the services and rows are still alive, as members are destroyed only
    // after this body.
    m_tasks->close();
}

// Each service is optional and is tested on its own, so a missing one leaves its cached value at
// the default. The listeners capture `this`; the subscriptions are members so that they last no
// longer than the controller.
void SettingsController::attach(SettingsControllerServices services)
{
    m_services = std::move(services);
    if (m_services.settings)
        m_settingsSubscription = m_services.settings->watch().listen(
            [this](const AppSettings &) { Q_EMIT settingsChanged(); });
    if (m_services.autoDownload) {
        // Read before listening, so the property is right at once and the listener has a value to
        // compare with.
        m_autoDownload = m_services.autoDownload->isEnabled();
        m_autoDownloadSubscription =
            m_services.autoDownload->isEnabledStream().listen([this](const bool &enabled) {
                // A repeated value is dropped, so bindings are not evaluated again for nothing.
                if (enabled == m_autoDownload)
                    return;
                m_autoDownload = enabled;
                Q_EMIT autoDownloadChanged();
            });
    }
    if (m_services.visibility)
        m_visibilitySubscription = m_services.visibility->watchAll().listen(
            [this](const std::vector<EntityVisibilityRecord> &records) {
                // Recounted from the full list at each emission instead of adjusted by one: three
                // records with two Hidden give 2.
                const int hidden = static_cast<int>(
                    std::count_if(records.begin(), records.end(), [](const auto &record) {
                        return record.status == EntityVisibilityStatus::Hidden;
                    }));
                // Only the number is shown, so hiding one team while another comes back sends no
                // signal.
                if (hidden == m_hiddenTeams)
                    return;
                m_hiddenTeams = hidden;
                Q_EMIT hiddenTeamsChanged();
            });
    // Announces the services as a whole once they are in place. The hidden team count is left out
    // because its listener signals by itself.
    Q_EMIT settingsChanged();
    Q_EMIT autoDownloadChanged();
}

// The fallback record carries the domain's own defaults, so no default is repeated in this class.
QString SettingsController::themeMode() const
{
    const auto settings = m_services.settings ? m_services.settings->current() : AppSettings{};
    return settingsText(themeModeName(settings.themeMode));
}

QString SettingsController::language() const
{
    const auto settings = m_services.settings ? m_services.settings->current() : AppSettings{};
    return settingsText(appLanguageCode(settings.language));
}

bool SettingsController::inAppNotifications() const
{
    return m_services.settings ? m_services.settings->current().inAppNotificationsEnabled
                               : AppSettings{}.inAppNotificationsEnabled;
}

bool SettingsController::playbackOnMobileData() const
{
    return m_services.settings ? m_services.settings->current().allowPlaybackOnMobileData
                               : AppSettings{}.allowPlaybackOnMobileData;
}

bool SettingsController::downloadOnMobileData() const
{
    return m_services.settings ? m_services.settings->current().allowDownloadOnMobileData
                               : AppSettings{}.allowDownloadOnMobileData;
}

bool SettingsController::automaticUpdateChecks() const
{
    return m_services.settings ? m_services.settings->current().automaticUpdateChecks
                               : AppSettings{}.automaticUpdateChecks;
}

int SettingsController::storageBudgetGb() const
{
    const auto gb = m_services.settings ? m_services.settings->current().storageBudgetGb
                                        : AppSettings{}.storageBudgetGb;
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: -5 becomes 0 and
    // 5000000000 becomes 1048576.
    return static_cast<int>(std::clamp<std::int64_t>(gb, 0, 1 << 20));
}

QString SettingsController::storageFullPolicy() const
{
    const auto settings = m_services.settings ? m_services.settings->current() : AppSettings{};
    return settingsText(storageFullPolicyName(settings.storageFullPolicy));
}

namespace {
// Maps by name, not by number, so the domain enum can be reordered without changing what QML
// compares. There is no default case, which lets the compiler warn about an unhandled feature; the
// last return serves only values outside the enum.
FeatureKind featureKindOf(AppFeature feature)
{
    switch (feature) {
    case AppFeature::SessionStats: return FeatureKind::SessionStatsFeature;
    case AppFeature::TacticsBoards: return FeatureKind::TacticsBoardsFeature;
    case AppFeature::ExternalPresentation: return FeatureKind::ExternalPresentationFeature;
    case AppFeature::VoiceChannels: return FeatureKind::VoiceChannelsFeature;
    case AppFeature::PlaybackV2: return FeatureKind::PlaybackV2Feature;
    }
    return FeatureKind::SessionStatsFeature;
}

// Same scheme as `featureKindOf`, with diagnostics as the fallback group.
FeatureCategoryKind categoryKindOf(AppFeatureCategory category)
{
    switch (category) {
    case AppFeatureCategory::Session: return FeatureCategoryKind::SessionFeatures;
    case AppFeatureCategory::Team: return FeatureCategoryKind::TeamFeatures;
    case AppFeatureCategory::Personal: return FeatureCategoryKind::PersonalFeatures;
    case AppFeatureCategory::Diagnostics: return FeatureCategoryKind::DiagnosticsFeatures;
    }
    return FeatureCategoryKind::DiagnosticsFeatures;
}
} // namespace

// Builds one map per toggleable feature in the service's order; the keys must match the role names
// given to the rows model in the constructor. Without the feature service the list is empty.
QVariantList SettingsController::featureRows() const
{
    QVariantList rows;
    if (!m_services.features)
        return rows;
    std::optional<AppFeatureCategory> previous;
    for (const auto &definition : m_services.features->toggleableFeatures()) {
        QVariantMap row;
        const auto name = settingsText(appFeatureName(definition.feature));
        row.insert(QStringLiteral("id"), name);
        row.insert(QStringLiteral("name"), name);
        row.insert(QStringLiteral("feature"), static_cast<int>(featureKindOf(definition.feature)));
        row.insert(QStringLiteral("category"),
                   static_cast<int>(categoryKindOf(definition.category)));
        row.insert(QStringLiteral("experimental"),
                   definition.stage == AppFeatureStage::Experimental);
        // Asks the feature service for the effective state instead of reading a stored override.
        row.insert(QStringLiteral("switchedOn"),
                   m_services.features->isAvailable(definition.feature));
        // `previous` starts empty, so the first row always has a header. Categories Session,
        // Session, Team give true, false, true. Only neighbours are compared, so a category that
        // came back after another one would get a second header.
        row.insert(QStringLiteral("header"), previous != definition.category);
        previous = definition.category;
        rows.push_back(row);
    }
    return rows;
}

// The repository is tested before it is read in the comparison, so this order of conditions must
// stay.
void SettingsController::chooseTheme(const QString &mode)
{
    const auto next = themeModeOf(mode);
    if (!m_services.settings || !next || *next == m_services.settings->current().themeMode)
        return;
    m_tasks->start(SetThemeUseCase(m_services.settings).call(*next));
}

void SettingsController::chooseLanguage(const QString &code)
{
    const auto next = languageOf(code);
    if (!m_services.settings || !next || *next == m_services.settings->current().language)
        return;
    m_tasks->start(SetLanguageUseCase(m_services.settings).call(*next));
}

// Unlike the theme and language choices, an unchanged value is passed on to the use case as well.
void SettingsController::setInAppNotifications(bool enabled)
{
    if (m_services.settings)
        m_tasks->start(SetInAppNotificationsEnabledUseCase(m_services.settings).call(enabled));
}

void SettingsController::setPlaybackOnMobileData(bool allow)
{
    if (m_services.settings)
        m_tasks->start(SetAllowPlaybackOnMobileDataUseCase(m_services.settings).call(allow));
}

void SettingsController::setDownloadOnMobileData(bool allow)
{
    if (m_services.settings)
        m_tasks->start(SetAllowDownloadOnMobileDataUseCase(m_services.settings).call(allow));
}

// Written through the settings repository but read from the auto-download policy: the property
// changes when the policy's stream emits, not when this returns.
void SettingsController::setAutoDownload(bool enable)
{
    if (m_services.settings)
        m_tasks->start(SetAutoDownloadUseCase(m_services.settings).call(enable));
}

void SettingsController::setAutomaticUpdateChecks(bool enabled)
{
    if (m_services.settings)
        m_tasks->start(SetAutomaticUpdateChecksUseCase(m_services.settings).call(enabled));
}

// Takes the "name" of a feature row; a name the domain does not know is ignored.
void SettingsController::setFeatureEnabled(const QString &feature, bool enabled)
{
    const auto known = appFeatureFromName(feature.toStdString());
    if (m_services.settings && known)
        m_tasks->start(SetFeatureEnabledUseCase(m_services.settings).call(*known, enabled));
}

void SettingsController::resetFeatures()
{
    if (m_services.settings)
        m_tasks->start(ResetFeatureOverridesUseCase(m_services.settings).call());
}

// Passed on as given; the clamp in the getter applies to reading only.
void SettingsController::setStorageBudgetGb(int gb)
{
    if (m_services.settings)
        m_tasks->start(SetStorageBudgetGbUseCase(m_services.settings).call(gb));
}

// An unknown name is ignored, while choosing the stored policy again still starts a write.
void SettingsController::chooseStorageFullPolicy(const QString &policy)
{
    const auto next = policyOf(policy);
    if (m_services.settings && next)
        m_tasks->start(SetStorageFullPolicyUseCase(m_services.settings).call(*next));
}

} // namespace zavro

#include "moc_settings_controller.cpp"
