/*
 * Builds the real program's `InitEnvironment` out of openers that run only when start-up calls
 * them; `stage` stays an empty function, so it must be tested before a call.
 */
#include "app/di/init_environment.h"

#include "core/platform/qsettings_key_value_store.h"
#include "core/platform/qt_keychain_secure_store.h"
#include "core/result/failure.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"

namespace zavro {

namespace {

QCoro::Task<std::shared_ptr<KeyValueStore>> openPreferences(std::filesystem::path directory)
{
    // The opener reports trouble as a result value; inside this coroutine the thrown exception is
    // stored in the task and reaches whoever awaits it.
    auto opened = QSettingsKeyValueStore::open(directory);
    if (!opened)
        throw FailureException(opened.failure());
    co_return std::move(opened).value();
}

} // namespace

InitEnvironment InitEnvironment::production(std::filesystem::path appDir)
{
    InitEnvironment environment;
    environment.appDir = appDir;
    environment.openKeyValueStore = [appDir] { return openPreferences(appDir); };
    environment.openSecureStore = [] { return std::make_shared<QtKeychainSecureStore>(); };
    environment.openDatabase = [](const std::string &path) { return openAppDatabase(path); };
    return environment;
}

} // namespace zavro
