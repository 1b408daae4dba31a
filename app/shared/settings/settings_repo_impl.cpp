/*
 * Loads the settings record in the constructor, serves it from memory through m_settings and
 * writes each change back as JSON text. Text that does not decode goes into m_unreadable, and
 * write saves it under the backup key before touching the main one. A record migrated from the old
 * switch is written back at once through m_tasks.
 */
#include "app/shared/settings/settings_repo_impl.h"

#include "core/json/bounded_json.h"
#include "core/platform/key_value_store.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

/// The former global experimental switch turned on only voice channels; a record that already
/// holds overrides has been migrated or set by the user and stays as it is.
std::optional<AppSettings> migratedExperimentalToggle(const AppSettings &settings,
                                                      const nlohmann::ordered_json &stored)
{
    if (!settings.featureOverrides.empty() || !stored.is_object())
        return std::nullopt;
    // Only a boolean true under either spelling counts; false, or the string "true", leads to no
    // migration.
    for (const char *oldKey : {"experimental_features_enabled", "experimentalFeaturesEnabled"}) {
        const auto it = stored.find(oldKey);
        if (it != stored.end() && it->is_boolean() && it->get<bool>()) {
            AppSettings migrated = settings;
            migrated.featureOverrides = {
                {std::string{appFeatureName(AppFeature::VoiceChannels)}, true}};
            return migrated;
        }
    }
    return std::nullopt;
}

} // namespace

struct SettingsRepoImpl::Loaded
{
    AppSettings settings;
    bool writeBack = false;
};

SettingsRepoImpl::SettingsRepoImpl(std::shared_ptr<KeyValueStore> store) : m_store(std::move(store))
{
    auto loaded = load();
    m_settings.add(loaded.settings);
    if (loaded.writeBack)
        m_tasks.start(write(m_store, m_unreadable, loaded.settings.toJsonText()));
}

SettingsRepoImpl::~SettingsRepoImpl() = default;

SettingsRepoImpl::Loaded SettingsRepoImpl::load() const
{
    const auto text = m_store->getString(key);
    // Nothing stored yet: default settings, no warning and no write back.
    if (!text)
        return {};
    auto parsed = BoundedJson::parse(*text);
    // A parse failure is carried into the same Result, so broken JSON and JSON that fromJson
    // refuses share the path below.
    auto decoded = parsed ? AppSettings::fromJson(*parsed) : Result<AppSettings>(parsed.failure());
    if (!decoded) {
        m_log.warning("The stored settings do not decode; the defaults apply until the first "
                      "change, which keeps the stored text under " +
                          std::string{unreadableBackupKey},
                      decoded.failure());
        *m_unreadable = *text;
        return {};
    }
    if (auto migrated = migratedExperimentalToggle(*decoded, *parsed)) {
        m_log.info("migrating global experimental toggle to per-feature overrides");
        return {std::move(*migrated), true};
    }
    return {std::move(decoded).value(), false};
}

QCoro::Task<Result<void>> SettingsRepoImpl::updateSettings(AppSettings settings)
{
    // Published before the first suspension: a second change made right after starts from this.
    m_settings.add(settings);
    // A failed write does not undo the published value; the caller learns of it from the Result.
    return write(m_store, m_unreadable, settings.toJsonText());
}

// Static and fed with shared pointers, so a write in progress does not depend on the repository
// object. Sharing the slot lets later writes see that the backup is done.
QCoro::Task<Result<void>>
SettingsRepoImpl::write(std::shared_ptr<KeyValueStore> store,
                        std::shared_ptr<std::optional<std::string>> unreadable, std::string text)
{
    if (*unreadable) {
        // Named tasks: GCC 12 mishandles temporaries inside a co_await expression.
        auto saving = store->setString(unreadableBackupKey, **unreadable);
        auto saved = co_await saving;
        // If the backup fails, the main key keeps the unreadable text and the slot stays full, so
        // the next change tries the backup again.
        if (!saved)
            co_return saved.failure();
        unreadable->reset();
    }
    auto writing = store->setString(key, std::move(text));
    auto written = co_await writing;
    co_return written;
}

} // namespace zavro
