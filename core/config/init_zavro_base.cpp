/*
 * Runs the start-up set-up of one engine in a fixed order: logging, then the key-value store, then
 * the base globals read from that store. Each step takes its objects from the ServiceLocator,
 * which holds the shared state. The app and source globals are filled by separate coroutines that
 * need only the application directory. The locator is taken by reference, so it must live until
 * the returned task has finished.
 */
#include "core/config/init_zavro_base.h"

#include "core/config/app_globals.h"
#include "core/config/base_globals.h"
#include "core/config/box_prefixed_download_migration.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/log_hub.h"
#include "core/platform/key_value_store.h"
#include "core/platform/platform_name.h"

#include <QUuid>

#include <charconv>

namespace zavro {

namespace {

constexpr const char *appUuidKey = "app_uuid";

// Registered in a locator once its core set-up has started; marks the engine as done.
struct ZavroBaseStarted
{
};

// Takes the whole text or nothing: "42" gives 42, while "", "42a", "+5" and a number too large for
// 64 bits all give 1.
std::int64_t buildNumberOf(const std::string &text)
{
    std::int64_t number = 0;
    const auto *end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc{} || last != end)
        return 1;
    return number;
}

// Reuses globals that are already registered, so values set earlier stay in force and a repeated
// set throws.
template <typename Globals> std::shared_ptr<Globals> globalsIn(ServiceLocator &locator)
{
    if (!locator.isRegistered<Globals>())
        locator.registerSingleton(std::make_shared<Globals>());
    return locator.get<Globals>();
}

} // namespace

QCoro::Task<> initZavroBase(ServiceLocator &locator, KeyValueStoreOpener openStore,
                            std::string environment, PackageInfo package)
{
    if (locator.isRegistered<ZavroBaseStarted>())
        co_return;
    // Registered before the first co_await, so a call made while this one is suspended starts no
    // second set-up. That call returns without waiting for this one.
    locator.registerSingleton(std::make_shared<ZavroBaseStarted>());
    initLogging();
    // The store is registered before the globals read it, so both share the one instance.
    if (!locator.isRegistered<KeyValueStore>())
        locator.registerLazySingletonAsync<KeyValueStore>(std::move(openStore));
    co_await locator.waitUntilReady<KeyValueStore>();
    co_await initGlobalsData(locator, std::move(environment), std::move(package));
}

QCoro::Task<> initGlobalsData(ServiceLocator &locator, std::string environment, PackageInfo package)
{
    const auto store = co_await locator.getAsync<KeyValueStore>();
    const auto globals = globalsIn<BaseGlobals>(locator);

    if (auto stored = store->getString(appUuidKey)) {
        globals->setUuid(std::move(*stored));
    } else {
        auto uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        // Set before the store is written: on a second run this throws first, and the stored uuid
        // is not replaced.
        globals->setUuid(uuid);
        const auto written = co_await store->setString(appUuidKey, uuid);
        if (!written)
            throw FailureException(written.failure());
    }

    const auto &version = package.version;
    const auto &build = package.buildNumber;
    // Version "1.4.0" with build "42" gives the release version "1.4.0+42" and the app version
    // "1.4.0 (42)".
    globals->setReleaseVersion(version + "+" + build);
    globals->setMarketingVersion(version);
    globals->setAppVersion(version + " (" + build + ")");
    globals->setAppBuildNumber(buildNumberOf(build));
    globals->setEnvironment(environment);
    globals->setUserAgent("Zavro/" + version + "+" + build + " (" + std::string(platformName) +
                          "; " + environment + ")");
}

QCoro::Task<> initAppGlobals(ServiceLocator &locator, std::filesystem::path appDir)
{
    const auto globals = globalsIn<AppGlobals>(locator);
    globals->setAppDir(appDir);
    globals->setImageCacheDir(appDir / "image_cache");
    // Makes this body a coroutine; nothing here suspends.
    co_return;
}

QCoro::Task<> initSourceGlobals(ServiceLocator &locator, std::filesystem::path appDir)
{
    const auto globals = globalsIn<SourceGlobals>(locator);
    globals->setAppDir(appDir);
    globals->setDbFilepath(appDir / "zavro_db.sqlite");
    globals->setMediaDownloadDir(appDir / "media_downloads");
    // Comes last because it needs the directory set above.
    co_await migrateBoxPrefixedDownloadDirs(globals->mediaDownloadDir());
}

} // namespace zavro
