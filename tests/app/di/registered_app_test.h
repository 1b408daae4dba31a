#pragma once

#include "app/bootstrap/app_init.h"
#include "app/di/init_environment.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/fakes/fake_box_discovery.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <string>

namespace zavro::test {

/// Runs the App's real initialisation over a temporary directory, a database on disk there and
/// stores in memory that outlive one start.
class RegisteredAppTest : public testing::Test
{
protected:
    /// One start of the App's initialisation over the same directory and stores; `stage` hears
    /// each stage as start-up enters it.
    void initialise(ServiceLocator &locator, std::function<void(const std::string &)> stage = {})
    {
        // Without its directory the App would resolve its folders against the working directory.
        ASSERT_TRUE(m_dir.isValid()) << m_dir.errorString().toStdString();
        locator.registerSingleton(std::make_shared<AppConfig>(m_config));
        // No box answers on a test's network, and nothing looks for one there.
        if (!ServiceReplacements::isReplaced<BoxDiscoverySource>(locator))
            ServiceReplacements::replace<BoxDiscoverySource>(locator,
                                                             std::make_shared<FakeBoxDiscovery>());
        InitEnvironment environment;
        environment.appDir = m_dir.path().toStdString();
        environment.openKeyValueStore = [store = m_keyValues] { return opened(store); };
        environment.openSecureStore = [store = m_secrets] { return store; };
        environment.openDatabase = [](const std::string &path) {
            return std::make_shared<ZavroDb>(path, appSchemaMigration());
        };
        environment.stage = std::move(stage);
        const auto started = runTask(initDependencies(locator, std::move(environment)));
        ASSERT_TRUE(started.ok()) << started.failure().message().value_or("");
    }

    static QCoro::Task<std::shared_ptr<KeyValueStore>> opened(std::shared_ptr<KeyValueStore> store)
    {
        co_return store;
    }

    /// The configuration each start registers; tests point its URLs at their fakes. The cloud API
    /// is a closed port on loopback until then: a signed-in start syncs with it.
    AppConfig m_config = [] {
        AppConfig config;
        config.apiBaseUrl = "http://127.0.0.1:9";
        config.shortLinkBaseUrl = "http://127.0.0.1:9";
        return config;
    }();
    QTemporaryDir m_dir;
    std::shared_ptr<InMemoryKeyValueStore> m_keyValues = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<InMemorySecureStore> m_secrets = std::make_shared<InMemorySecureStore>();
};

} // namespace zavro::test
