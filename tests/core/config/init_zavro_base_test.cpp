/*
 * Runs the start-up initialisation with in-memory stores and fresh service locators and checks the
 * globals that result. A locator stands for one engine: initZavroBase opens the store through the
 * given opener, registers store and globals there, and takes the installation uuid from the store
 * or creates it. Sharing a store between locators plays a restart or a second engine, while two
 * calls on one locator play a repeated start. The globals are set-once, so a second set or an
 * early read throws GlobalsError.
 */
#include "core/config/init_zavro_base.h"

#include "core/config/app_globals.h"
#include "core/config/base_globals.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/platform_name.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

using namespace zavro;
using zavro::test::runTask;

namespace {

// The coroutine reads store and opened from the lambda object, not from its own frame, so the
// opener has to live until its task is done. The optional counter shows how often the store was
// opened.
KeyValueStoreOpener openerOf(std::shared_ptr<InMemoryKeyValueStore> store, int *opened = nullptr)
{
    return [store, opened]() -> QCoro::Task<std::shared_ptr<KeyValueStore>> {
        if (opened)
            ++*opened;
        co_return std::shared_ptr<KeyValueStore>(store);
    };
}

// The 4 at the start of the third group is the uuid version, and 8, 9, a or b at the start of the
// fourth its variant. Upper-case digits do not match.
bool isUuidV4(const std::string &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return form.match(QString::fromStdString(text)).hasMatch();
}

} // namespace

TEST(SetOnce, ASecondSetAndAnEarlyReadFailNamingTheField)
{
    BaseGlobals globals;
    try {
        (void)globals.userAgent();
        // Reached only when the read did not throw; without it the test would pass in that case.
        FAIL() << "no exception";
    } catch (const GlobalsError &e) {
        EXPECT_STREQ(e.what(), "BaseGlobals.userAgent is not set yet");
    }
    globals.setUuid("first");
    try {
        globals.setUuid("second");
        FAIL() << "no exception";
    } catch (const GlobalsError &e) {
        EXPECT_STREQ(e.what(), "BaseGlobals.uuid is already set");
    }
    // The refused second set must leave the first value in place.
    EXPECT_EQ(globals.uuid(), "first");

    SourceGlobals sources;
    sources.setMediaDownloadDir("/a");
    EXPECT_THROW(sources.setMediaDownloadDir("/b"), GlobalsError);
}

TEST(InitZavroBase, FillsTheGlobalsFromThePackageAndTheBuildNumber)
{
    struct Case
    {
        const char *build;
        std::int64_t buildNumber;
    };
    // The build number is taken only if the whole text is decimal, otherwise it is 1: "12a" does
    // not become 12, nor "0x10" 16. The version strings still carry the text as given, such as
    // "2.4.0+abc".
    const Case cases[] = {{"42", 42}, {"abc", 1}, {"12a", 1}, {"", 1}, {"0x10", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.build);
        // Each row needs its own locator, since a second call on the same one would keep the first
        // row's globals.
        ServiceLocator locator;
        runTask(initZavroBase(locator, openerOf(std::make_shared<InMemoryKeyValueStore>()),
                              "staging", PackageInfo{"2.4.0", c.build}));
        const auto globals = locator.get<BaseGlobals>();
        const std::string build = c.build;
        EXPECT_EQ(globals->releaseVersion(), "2.4.0+" + build);
        EXPECT_EQ(globals->marketingVersion(), "2.4.0");
        EXPECT_EQ(globals->appVersion(), "2.4.0 (" + build + ")");
        EXPECT_EQ(globals->appBuildNumber(), c.buildNumber);
        EXPECT_EQ(globals->environment(), "staging");
        EXPECT_EQ(globals->userAgent(),
                  "Zavro/2.4.0+" + build + " (" + std::string(platformName) + "; staging)");
    }
}

TEST(InitZavroBase, CreatesTheInstallationUuidOnceAndKeepsIt)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    // Copied out because the first locator ends with the block; after that only the store carries
    // the uuid over to the second start.
    std::string uuid;
    {
        ServiceLocator firstStart;
        runTask(initZavroBase(firstStart, openerOf(store)));
        uuid = firstStart.get<BaseGlobals>()->uuid();
    }
    EXPECT_TRUE(isUuidV4(uuid)) << uuid;
    EXPECT_EQ(store->getString("app_uuid"), uuid);

    ServiceLocator secondStart;
    runTask(initZavroBase(secondStart, openerOf(store)));
    EXPECT_EQ(secondStart.get<BaseGlobals>()->uuid(), uuid);
}

TEST(InitZavroBase, ASecondCallInOneEngineChangesNothing)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    int opened = 0;
    ServiceLocator locator;
    runTask(initZavroBase(locator, openerOf(store, &opened)));
    runTask(
        initZavroBase(locator, openerOf(store, &opened), "production", PackageInfo{"9.9.9", "9"}));
    const auto globals = locator.get<BaseGlobals>();
    // The first call named no environment, which gives "unknown"; the values of the second call
    // are ignored without an error.
    EXPECT_EQ(globals->environment(), "unknown");
    EXPECT_EQ(globals->marketingVersion(), PackageInfo::fromBuild().version);
    EXPECT_EQ(opened, 1);
    // The store is the registered one, opened once.
    EXPECT_EQ(locator.get<KeyValueStore>().get(), store.get());
}

TEST(InitZavroBase, EachEngineHasItsOwnGlobals)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    ServiceLocator mainEngine;
    ServiceLocator presentationEngine;
    runTask(initZavroBase(mainEngine, openerOf(store), "production"));
    runTask(initZavroBase(presentationEngine, openerOf(store)));
    EXPECT_EQ(mainEngine.get<BaseGlobals>()->environment(), "production");
    EXPECT_EQ(presentationEngine.get<BaseGlobals>()->environment(), "unknown");
    // The environment belongs to the engine, but the uuid comes from the shared store and so
    // identifies the installation.
    EXPECT_EQ(mainEngine.get<BaseGlobals>()->uuid(), presentationEngine.get<BaseGlobals>()->uuid());
}

TEST(InitZavroBase, AStoreThatCannotStoreTheUuidFailsStartUp)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    // Start-up must not go on with a uuid that was not stored, because the next start would then
    // create a different one.
    store->failWritesWith(Failure::notAvailable("key-value store"));
    ServiceLocator locator;
    EXPECT_THROW(runTask(initZavroBase(locator, openerOf(store))), FailureException);
}

TEST(InitZavroBase, TheDirectoryGlobalsAreJoinedUnderTheSupportDirectory)
{
    ServiceLocator locator;
    runTask(initAppGlobals(locator, "/support"));
    runTask(initSourceGlobals(locator, "/support"));
    EXPECT_EQ(locator.get<AppGlobals>()->imageCacheDir(), "/support/image_cache");
    EXPECT_EQ(locator.get<SourceGlobals>()->dbFilepath(), "/support/zavro_db.sqlite");
    EXPECT_EQ(locator.get<SourceGlobals>()->mediaDownloadDir(), "/support/media_downloads");
    // Unlike initZavroBase, a repeated call is an error here, even with another directory.
    EXPECT_THROW(runTask(initAppGlobals(locator, "/elsewhere")), GlobalsError);
}
