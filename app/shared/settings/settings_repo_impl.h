#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "domain/features/settings/settings_repo.h"

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class KeyValueStore;

/// The settings record as one JSON object under "settings" of the key-value store, loaded once
/// at creation and kept in memory; every change is published at once and then written back.
///
/// A stored value that does not decode never stops the start: the fresh-install record is used
/// and a warning logged, nothing is written at load, and the unreadable text is copied to
/// `unreadableBackupKey` before the first change overwrites it. Main thread only.
class SettingsRepoImpl final : public SettingsRepo
{
public:
    static constexpr const char *key = "settings";
    static constexpr const char *unreadableBackupKey = "settings_unreadable_backup";

    explicit SettingsRepoImpl(std::shared_ptr<KeyValueStore> store);
    ~SettingsRepoImpl() override;

    AppSettings current() const override { return m_settings.value(); }
    Stream<AppSettings> watch() override { return m_settings.stream(); }
    QCoro::Task<Result<void>> updateSettings(AppSettings settings) override;

private:
    /// The record to start with, and whether the stored text must be written back at once.
    struct Loaded;
    Loaded load() const;
    static QCoro::Task<Result<void>> write(std::shared_ptr<KeyValueStore> store,
                                           std::shared_ptr<std::optional<std::string>> unreadable,
                                           std::string text);

    std::shared_ptr<KeyValueStore> m_store;
    BehaviorSubject<AppSettings> m_settings;
    /// The undecodable text found at load, until it is safe under the backup key.
    std::shared_ptr<std::optional<std::string>> m_unreadable =
        std::make_shared<std::optional<std::string>>();
    TaskSet m_tasks;
    ZavroLogger m_log{"SettingsRepoImpl"};
};

} // namespace zavro
