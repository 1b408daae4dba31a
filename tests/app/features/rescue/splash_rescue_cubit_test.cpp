/*
 * Drives SplashRescueCubit with no view, against a data folder that each test fills before the
 * cubit starts. A test writes its files, builds the cubit, calls start() and waits in settle(),
 * because measuring, acting and counting end later than the calls that begin them. It then
 * requests an action, confirms or dismisses it, and compares the state or the texts. The reset
 * cases write a database to disk first, so that the number in the dialog comes from stored rows.
 */
#include "app/features/rescue/splash_rescue_cubit.h"

#include "app/shared/l10n/app_translator.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/app/features/rescue/rescue_test_dir.h"
#include "tests/support/run_task.h"

#include <fstream>

using namespace zavro;
using namespace zavro::test;

namespace {

// Awaits the action in place, so the runner adds no thread or queue of its own.
QCoro::Task<RescueActionResult> cubitRunDirectly(RescueAction action)
{
    co_return co_await action();
}

class SplashRescueCubitTest : public RescueTestDir
{
protected:
    /// A cubit whose texts are in `language`: its catalogue is installed as the host does.
    std::unique_ptr<SplashRescueCubit> makeCubit(std::string language = "de")
    {
        // Has to run before the setup below, which moves `language` away.
        EXPECT_TRUE(m_translator.setLanguage(language).ok());
        // The error handler captures the fixture, so the cubit must not outlive the test.
        return std::make_unique<SplashRescueCubit>(SplashRescueSetup{
            RescueReason::InitDiskFull, data(), m_log, cubitRunDirectly, std::move(language),
            [this](std::exception_ptr e) { m_errors.push_back(e); }});
    }
    // An empty optional means that no count is held, and it is tested first because dereferencing
    // it would be undefined. A loaded or failed count is not counting either.
    static bool counting(const SplashRescueState &state)
    {
        return state.unconfirmedChanges &&
               std::holds_alternative<LoadableLoading<std::int64_t>>(*state.unconfirmedChanges);
    }
    // Waits until the scan, the action and the count have all ended. A failed ASSERT_TRUE leaves
    // only this helper, so the calling test still goes on.
    void settle(SplashRescueCubit &cubit)
    {
        ASSERT_TRUE(runUntil([&] {
            const auto &s = cubit.state();
            return !s.scanning && !s.busy && !counting(s);
        }));
    }

    // Held by the fixture, so it outlasts the cubits, which are locals of the tests.
    AppTranslator m_translator;
    // Writes `n` changes under the node that hlc_state names, with no confirmation beside them, so
    // all `n` count as unconfirmed.
    void ownUnconfirmedChanges(int n)
    {
        std::filesystem::create_directories(data());
        ZavroDb db(data() + "/zavro_db.sqlite", appSchemaMigration());
        ASSERT_TRUE(runTask(db.customStatement(
                                "INSERT INTO hlc_state (node_id, last_hlc) VALUES ('device_a', "
                                "'1700000000000:000000:device_a')"))
                        .ok());
        // The index becomes the last digit of a 13-digit time: i = 2 gives
        // 1700000000002:000000:device_a. From i = 10 on, the number would grow by a digit.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(runTask(db.customStatement(
                                    "INSERT INTO change_log (hlc, node_id, document_id, "
                                    "document_type, operation) VALUES (?, 'device_a', 'd', "
                                    "'scene', '{}')",
                                    {"170000000000" + std::to_string(i) + ":000000:device_a"}))
                            .ok());
    }
};

} // namespace

// A request made while the first scan runs is dropped, not queued: after settling, the same
// request has to be made again to open the dialog.
TEST_F(SplashRescueCubitTest, TapsDuringTheFirstMeasurementDoNothing)
{
    file("media_downloads/a", 10);
    auto cubit = makeCubit();
    cubit->start();
    cubit->requestAction((RescueActionKind::DeleteDownloads));
    EXPECT_FALSE(cubit->state().confirming);
    settle(*cubit);
    EXPECT_EQ(cubit->state().report.videos, 10);
    cubit->requestAction((RescueActionKind::DeleteDownloads));
    EXPECT_EQ(cubit->state().confirming, RescueActionKind::DeleteDownloads);
}

TEST_F(SplashRescueCubitTest, CancellingChangesNothingAndWritesNothing)
{
    file("media_downloads/a", 10);
    auto cubit = makeCubit();
    cubit->start();
    settle(*cubit);
    // Taken after the first scan, so that the measured sizes are part of the comparison.
    const auto before = cubit->state();
    for (const auto kind : {RescueActionKind::DeleteDownloads, RescueActionKind::ClearCache,
                            RescueActionKind::Reset}) {
        cubit->requestAction(kind);
        // Reset begins a count when it is requested; this lets it end before the dialog closes.
        settle(*cubit);
        cubit->dismiss();
        cubit->confirm(); // a late confirm after the dialog closed runs nothing
        settle(*cubit);
    }
    // Comparing the whole state also shows that the count begun by Reset is cleared and no outcome
    // is left.
    EXPECT_EQ(cubit->state(), before);
    EXPECT_TRUE(exists("media_downloads/a"));
    EXPECT_TRUE(recoveryLines().empty());
}

TEST_F(SplashRescueCubitTest, AConfirmedActionReportsWhatItFreedAndMeasuresAgain)
{
    file("media_downloads/a", 1536);
    file("logs/x", 10);
    auto cubit = makeCubit("en");
    cubit->start();
    settle(*cubit);
    cubit->requestAction((RescueActionKind::DeleteDownloads));
    cubit->confirm();
    // Read without settling: confirm() has to mark the cubit busy before it returns.
    EXPECT_TRUE(cubit->state().busy);
    cubit->requestAction((RescueActionKind::ClearCache)); // one action at a time
    settle(*cubit);
    SplashRescueState expected;
    // The 10 bytes of logs are still there, so the ClearCache request was dropped, and the videos
    // are back at 0 after the new scan.
    expected.report = {.logs = 10};
    expected.scanning = false;
    expected.outcome = RescueActionResult{1536, true};
    EXPECT_EQ(cubit->state(), expected);
    // 1536 / 1024 = 1.5, so the unit kB stands for 1024 bytes here.
    EXPECT_EQ(cubit->messageText(), QStringLiteral("1.5 kB freed"));

    // A new language reaches the texts without a new state, and the view is told to read them.
    int notified = 0;
    QObject::connect(cubit.get(), &SplashRescueCubit::stateChanged, [&] { ++notified; });
    ASSERT_TRUE(m_translator.setLanguage("de").ok());
    EXPECT_GE(notified, 1);
    EXPECT_EQ(cubit->messageText(), QStringLiteral("1.5 kB freigeräumt"));
    EXPECT_EQ(cubit->actions()->rows().front().title, QStringLiteral("Alle Videos löschen"));
}

TEST_F(SplashRescueCubitTest, TheResetDialogSaysHowManyChangesTheServerHasNotConfirmed)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        std::optional<std::int64_t> count;
        bool failed;
        const char *englishLine;
    };
    // Three and one cover the plural and the singular sentence; the last two separate a known zero
    // from an unknown number.
    const Case cases[] = {
        {"three", [this] { ownUnconfirmedChanges(3); }, 3, false,
         "3 changes have not been confirmed by the server yet and will be lost."},
        {"one", [this] { ownUnconfirmedChanges(1); }, 1, false,
         "1 change has not been confirmed by the server yet and will be lost."},
        {"no database", [] {}, 0, false, "All changes have been confirmed by the server."},
        {"unreadable",
         [this] {
             std::filesystem::create_directories(data());
             std::ofstream(data() + "/zavro_db.sqlite") << std::string(4096, 'z');
         },
         std::nullopt, true, "could not be determined"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the "no database" case would find the rows of the case before it.
        std::filesystem::remove_all(data());
        c.prepare();
        auto cubit = makeCubit("en");
        cubit->start();
        settle(*cubit);
        cubit->requestAction((RescueActionKind::Reset));
        // The reset cannot be confirmed before the user has been told what it loses.
        EXPECT_TRUE(counting(cubit->state()));
        EXPECT_FALSE(cubit->canConfirm());
        cubit->confirm();
        EXPECT_FALSE(cubit->state().busy);
        settle(*cubit);
        const auto &counted = cubit->state().unconfirmedChanges;
        ASSERT_TRUE(counted);
        const auto *loaded = std::get_if<LoadableLoaded<std::int64_t>>(&*counted);
        // A failed count becomes nullopt here, so it can never pass for a count of 0.
        EXPECT_EQ(loaded ? std::optional(loaded->data) : std::nullopt, c.count);
        EXPECT_EQ(std::holds_alternative<LoadableFailed<std::int64_t>>(*counted), c.failed);
        EXPECT_TRUE(cubit->confirmationText().contains(QString::fromUtf8(c.englishLine)))
            << cubit->confirmationText().toStdString();
        // A failed count lifts the block as well: the user may still reset once told that the
        // number is unknown.
        EXPECT_TRUE(cubit->canConfirm());
    }
}
