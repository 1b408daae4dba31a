#pragma once

#include "app/di/init_environment.h"
#include "core/platform/key_value_store.h"
#include "core/platform/secure_store.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/test_window.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro::test {

/// Start-up's environment over a scratch profile in `appDir`: the test's stores kept in memory
/// (they outlive one start), the database on disk there.
inline InitEnvironment scratchProfile(std::string appDir, std::shared_ptr<KeyValueStore> keyValues,
                                      std::shared_ptr<SecureStore> secrets)
{
    InitEnvironment environment;
    environment.appDir = std::move(appDir);
    environment.openKeyValueStore = [keyValues]() -> QCoro::Task<std::shared_ptr<KeyValueStore>> {
        co_return keyValues;
    };
    environment.openSecureStore = [secrets] { return secrets; };
    environment.openDatabase = [](const std::string &path) {
        return std::make_shared<ZavroDb>(path, appSchemaMigration());
    };
    return environment;
}

} // namespace zavro::test
