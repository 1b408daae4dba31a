#pragma once

#include "core/platform/key_value_store.h"

#include <filesystem>
#include <memory>

class QSettings;

namespace zavro {

/// The key-value store as an INI file ("preferences.ini") in the application-support directory.
/// Every write is flushed to disk before it reports success. Main thread only.
class QSettingsKeyValueStore final : public KeyValueStore
{
public:
    static constexpr const char *fileName = "preferences.ini";

    /// Opens (and creates, with its directory) the store; a file that cannot be read or parsed is a
    /// failure, never silently replaced by an empty store.
    static Result<std::shared_ptr<QSettingsKeyValueStore>>
    open(const std::filesystem::path &directory);
    ~QSettingsKeyValueStore() override;

    std::optional<std::string> getString(std::string_view key) const override;
    QCoro::Task<Result<void>> setString(std::string key, std::string value) override;
    QCoro::Task<Result<void>> remove(std::string key) override;

private:
    explicit QSettingsKeyValueStore(std::filesystem::path file);
    Result<void> flush(const std::string &action, const std::string &key);

    std::filesystem::path m_file;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace zavro
