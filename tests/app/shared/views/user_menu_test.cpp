/*
 * Runs the logout flow, its confirmation dialog model and the user menu controller on fakes. The
 * fixture's services append each step to one shared journal, so a test can compare the whole order
 * of commit, byte scan, count, dialog, logout and navigation at once. Time moves only when a test
 * advances the manual timer source. Coroutines run to their end through runTask, or are connected
 * to a callback and watched with runUntil where the test has to act while they are suspended.
 */
#include "app/shared/views/account/logout_confirm_dialog_model.h"
#include "app/shared/views/account/logout_flow.h"
#include "app/shared/views/account/user_menu_controller.h"
#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_sync_manager.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <deque>
#include <stdexcept>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

using Journal = std::vector<std::string>;

/// A wait the test ends.
struct LogoutWait
{
    std::shared_ptr<SharedOutcome<bool>> outcome = std::make_shared<SharedOutcome<bool>>();
    QCoro::Task<> wait() { co_await SharedOutcome<bool>::wait(outcome); }
    // The value carries no meaning, since wait() discards it; only the completion counts.
    void open() { outcome->complete(true); }
};

// Writes to the journal only in commitAll, the step whose place in the order the tests check. The
// other overrides return empty or neutral answers.
class RecordingDeletions : public PendingSessionDeletions
{
public:
    explicit RecordingDeletions(Journal &journal) : m_journal(journal) {}
    void schedule(std::string, std::string) override {}
    bool cancel(const std::string &) override { return false; }
    QCoro::Task<Result<void>> commit(std::string) override { co_return Result<void>{}; }
    QCoro::Task<Result<void>> commitAll() override
    {
        m_journal.push_back("commit");
        co_return Result<void>{};
    }
    Stream<std::set<std::string>> watchPending() override { return {}; }
    QCoro::Task<> dispose() override { co_return; }

private:
    Journal &m_journal;
};

/// Counts from a script (the last count repeats) and catch-ups that end at once or, while
/// `hold` is set, only when the test opens their gate.
class ScriptedSync : public FakeSyncManager
{
public:
    explicit ScriptedSync(Journal &journal) : m_journal(journal) {}
    // Must hold at least one entry whenever a count is asked for, because front() on an empty
    // deque is undefined. With {1, 0} the first call reads 1 and each later one 0.
    std::deque<std::int64_t> counts;
    bool hold = false;
    // One gate for each held syncNow call. The suspended coroutine shares ownership, so a gate
    // lives as long as either side needs it.
    std::vector<std::shared_ptr<LogoutWait>> gates;

    QCoro::Task<> syncNow() override
    {
        // Written before the wait, so a round that never finishes still shows up in the journal.
        m_journal.push_back("sync");
        if (!hold)
            co_return;
        auto gate = std::make_shared<LogoutWait>();
        gates.push_back(gate);
        co_await gate->wait();
    }
    QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges() override
    {
        const auto count = counts.front();
        // The last entry stays in place, which is what makes it repeat.
        if (counts.size() > 1)
            counts.pop_front();
        if (count < 0) { // the script's word for a count the database refused
            m_journal.push_back("count failed");
            co_return Failure::unknown("the database is busy");
        }
        m_journal.push_back("count " + std::to_string(count));
        co_return count;
    }
    // Opened gates stay in the list, so a second call completes them again.
    void releaseAll()
    {
        for (const auto &gate : gates)
            gate->open();
    }

private:
    Journal &m_journal;
};

enum class LogoutOutcome { Succeeds, Fails, Throws };

// Supplies a flow whose parts all report to m_journal, with defaults that lead to a full logout:
// 2048 cached bytes, three unsynced changes and a dialog that answers "delete the files". A test
// changes only the member its case is about.
class LogoutFlowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AppSettings settings;
        // Set to something other than the default, so that the reset done by a logout shows up as
        // a difference.
        settings.autoDownload = true;
        m_settings->settings.add(settings);
        m_sync->counts = {3};
    }
    void TearDown() override
    {
        // Syncs still held are ended here and the event loop gets a turn, so their coroutines can
        // finish while the journal and the fakes still exist.
        m_sync->releaseAll();
        QCoreApplication::processEvents();
    }

    // Deletions are new on each call, while sync, settings, timers and journal are shared between
    // all flows of a test. The lambdas read m_bytes and m_logout when they are called, not when
    // the services are built.
    LogoutFlowServices services()
    {
        LogoutFlowServices s;
        s.deletions = std::make_shared<RecordingDeletions>(m_journal);
        s.totalCacheBytes = [this]() -> QCoro::Task<Result<std::int64_t>> {
            m_journal.push_back("bytes");
            co_return m_bytes;
        };
        s.sync = m_sync;
        s.settings = m_settings;
        s.logout = [this](bool deleteFiles) -> QCoro::Task<Result<void>> {
            // Journaled before the outcome is chosen, so a logout that fails or throws leaves the
            // same entry as one that succeeds.
            m_journal.push_back(std::string("logout ") + (deleteFiles ? "deleting" : "keeping"));
            // Inside a coroutine the exception is stored in the task and surfaces where the flow
            // awaits it, not at the call.
            if (m_logout == LogoutOutcome::Throws)
                throw std::runtime_error("keychain gone");
            if (m_logout == LogoutOutcome::Fails)
                co_return Failure::network("offline");
            co_return Result<void>{};
        };
        s.go = [this](const std::string &location) { m_journal.push_back("go " + location); };
        s.timers = m_timers;
        return s;
    }
    /// Answers the dialog with `m_answer` and remembers what it was shown.
    LogoutFlow::Confirm confirm()
    {
        return [this](LogoutConfirmRequest request)
                   -> QCoro::Task<std::optional<LogoutConfirmResult>> {
            // Has to come before the move below, which empties the request. A missing count is
            // written as "uncounted" to keep it apart from a real 0.
            m_journal.push_back("dialog " + std::to_string(request.cacheBytes) + " bytes " +
                                (request.unsyncedChanges ? std::to_string(*request.unsyncedChanges)
                                                         : std::string("uncounted")) +
                                " unsynced");
            m_request = std::move(request);
            co_return m_answer;
        };
    }

    // Declared first because members are initialised in declaration order and ScriptedSync keeps a
    // reference to the journal. It is also destroyed after the fixture's other members.
    Journal m_journal;
    std::shared_ptr<ScriptedSync> m_sync = std::make_shared<ScriptedSync>(m_journal);
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    Result<std::int64_t> m_bytes = std::int64_t{2048};
    // Empty stands for a cancelled dialog; the flag inside says whether the downloaded files are
    // deleted too.
    std::optional<LogoutConfirmResult> m_answer = LogoutConfirmResult{true};
    LogoutOutcome m_logout = LogoutOutcome::Succeeds;
    LogoutConfirmRequest m_request;
};

} // namespace

TEST_F(LogoutFlowTest, DeletionsBytesCountDialogThenSettingsLogoutAndHome)
{
    LogoutFlow flow(services());
    // The empty second argument leaves out the check whether the menu is still shown, so the flow
    // runs through to its end.
    const auto result = runTask(flow.run(confirm(), {}));
    EXPECT_TRUE(result);
    EXPECT_EQ(m_journal, (Journal{"commit", "bytes", "count 3", "dialog 2048 bytes 3 unsynced",
                                  "logout deleting", "go /home"}));
    // The next account is asked again about automatic downloads; nothing else changed.
    ASSERT_EQ(m_settings->updates.size(), 1u);
    AppSettings expected;
    // Comparing the whole struct with a default one also catches a logout that alters some other
    // setting.
    EXPECT_EQ(m_settings->updates[0], expected);
}

TEST_F(LogoutFlowTest, AFailedOrThrowingLogoutStillEndsAtHome)
{
    struct Case
    {
        LogoutOutcome outcome;
        bool ok;
        bool thrown;
    };
    const Case cases[] = {
        {LogoutOutcome::Succeeds, true, false},
        {LogoutOutcome::Fails, false, false},
        {LogoutOutcome::Throws, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        m_journal.clear();
        m_logout = c.outcome;
        LogoutFlow flow(services());
        // runForOutcome hands an exception back as a value, so the throwing case can be checked
        // like the others.
        auto outcome = runForOutcome(flow.run(confirm(), {}));
        EXPECT_EQ(outcome.error != nullptr, c.thrown);
        if (!c.thrown) {
            ASSERT_TRUE(outcome.value);
            EXPECT_EQ(static_cast<bool>(*outcome.value), c.ok);
        }
        ASSERT_FALSE(m_journal.empty());
        // For the throwing case this means the navigation happens before the exception leaves the
        // flow.
        EXPECT_EQ(m_journal.back(), "go /home");
    }
}

TEST_F(LogoutFlowTest, CancellingOrAMenuThatWentAwayLogsNothingOut)
{
    struct Case
    {
        const char *name;
        bool answered;
        /// The menu is gone once the journal holds this many steps.
        std::size_t goneAfter;
        Journal expected;
    };
    // Each journal begins with "commit": pending deletions are carried out before the dialog
    // opens, and cancelling does not take them back.
    const Case cases[] = {
        {"cancelled", false, 100, {"commit", "bytes", "count 3", "dialog 2048 bytes 3 unsynced"}},
        {"gone after the deletions", true, 1, {"commit"}},
        {"gone after the count", true, 3, {"commit", "bytes", "count 3"}},
        {"gone while the dialog was open",
         true,
         4,
         {"commit", "bytes", "count 3", "dialog 2048 bytes 3 unsynced"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_journal.clear();
        m_settings->updates.clear();
        m_answer = c.answered ? std::optional(LogoutConfirmResult{false}) : std::nullopt;
        LogoutFlow flow(services());
        // The callback answers from the journal's length. With goneAfter 3 the menu still counts
        // as shown after "commit" and "bytes" and as gone once "count 3" is written, so no dialog
        // follows. A limit of 100 is never reached.
        const auto result =
            runTask(flow.run(confirm(), [&] { return m_journal.size() < c.goneAfter; }));
        // Stopping early is a success with nothing done, not a failure.
        EXPECT_TRUE(result);
        EXPECT_EQ(m_journal, c.expected);
        EXPECT_TRUE(m_settings->updates.empty());
    }
}

TEST_F(LogoutFlowTest, UnreadableBytesCountAsNoDownloadsAndMissingPartsAsNothingToDo)
{
    m_bytes = Failure::unknown("scan failed");
    LogoutFlow flow(services());
    EXPECT_TRUE(runTask(flow.run(confirm(), {})).ok());
    // The failed scan neither stops the flow nor reaches the dialog as an error.
    EXPECT_EQ(m_request.cacheBytes, 0);

    // Without a sync manager the dialog reads "0 unsynced", not "uncounted": nothing to count is
    // zero, while a count that fails is unknown.
    auto bare = services();
    bare.deletions = nullptr;
    bare.totalCacheBytes = nullptr;
    bare.sync = nullptr;
    m_journal.clear();
    LogoutFlow minimal(bare);
    EXPECT_TRUE(runTask(minimal.run(confirm(), {})).ok());
    EXPECT_EQ(m_journal, (Journal{"dialog 0 bytes 0 unsynced", "logout deleting", "go /home"}));
}

TEST_F(LogoutFlowTest, ACountThatFailsWarnsThatChangesMayBeLostInsteadOfReadingZero)
{
    m_sync->counts = {-1};
    LogoutFlow flow(services());
    // Cancelling ends the flow right after the dialog, leaving m_request as the flow built it for
    // the model below.
    m_answer = std::nullopt;
    ASSERT_TRUE(runTask(flow.run(confirm(), {})).ok());
    EXPECT_EQ(m_journal,
              (Journal{"commit", "bytes", "count failed", "dialog 2048 bytes uncounted unsynced"}));
    LogoutConfirmDialogModel model;
    // The task stays pending while the dialog is open and is only collected at the end, after
    // cancel() has answered it.
    auto shown = model.show(m_request);
    EXPECT_TRUE(model.countFailed());
    // The 0 means nothing by itself here; countFailed() has to be asked first.
    EXPECT_EQ(model.unsyncedChanges(), 0);
    // Syncing first is offered: it may confirm what could not be counted.
    m_sync->counts = {0};
    // Runs the callback the flow put into the request, so the new count comes from m_sync and
    // replaces the failed one.
    model.syncFirst();
    ASSERT_TRUE(runUntil([&] { return model.syncAttempted(); }));
    EXPECT_FALSE(model.countFailed());
    model.cancel();
    EXPECT_EQ(runTask(std::move(shown)), std::nullopt);
}

TEST_F(LogoutFlowTest, SyncFirstTriesAtMostTwiceEachForAtMostTwentySeconds)
{
    struct Case
    {
        const char *name;
        std::deque<std::int64_t> counts;
        bool hold;
        // What the last recount found, or empty if that recount failed.
        std::optional<std::int64_t> left;
        Journal expected;
    };
    // A second round follows only if the first leaves changes or an unknown count. {0} ends after
    // one round, {1, 0} needs both, and {2} gives up after the second with 2 left.
    const Case cases[] = {
        {"all confirmed after one round", {0}, false, 0, {"sync", "count 0"}},
        {"two rounds that leave changes", {2}, false, 2, {"sync", "count 2", "sync", "count 2"}},
        {"the second round confirms the rest",
         {1, 0},
         false,
         0,
         {"sync", "count 1", "sync", "count 0"}},
        {"both rounds time out", {4}, true, 4, {"sync", "count 4", "sync", "count 4"}},
        {"the recount fails: nothing is known",
         {-1},
         false,
         std::nullopt,
         {"sync", "count failed", "sync", "count failed"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_journal.clear();
        m_sync->counts = c.counts;
        m_sync->hold = c.hold;
        LogoutFlow flow(services());
        // The outer optional tells whether the task has ended, the inner one is its answer, which
        // may itself be empty. The callback shares ownership, so it can still write if an
        // assertion ends the test early.
        auto task = std::make_shared<std::optional<std::optional<std::int64_t>>>();
        QCoro::connect(flow.syncBeforeLogout(), qApp,
                       [task](std::optional<std::int64_t> left) { *task = left; });
        if (c.hold) {
            QCoreApplication::processEvents();
            // One millisecond short of the limit the first round must still be waiting. The next
            // millisecond ends it and the recount follows, although the sync itself never
            // finished.
            m_timers->advance(19'999ms);
            QCoreApplication::processEvents();
            EXPECT_EQ(m_journal, Journal{"sync"}); // still waiting for the first round
            m_timers->advance(1ms);
            // Three entries, "sync", "count 4" and "sync", show that the second round has begun.
            // Advancing sooner could spend the 20 seconds before that round has a timer to fire.
            ASSERT_TRUE(runUntil([&] { return m_journal.size() == 3; }));
            m_timers->advance(20s);
        }
        ASSERT_TRUE(runUntil([&] { return task->has_value(); }));
        EXPECT_EQ(**task, c.left);
        EXPECT_EQ(m_journal, c.expected);
        // Rounds that timed out have left their syncs suspended; they are ended here so that none
        // is carried into the next case.
        m_sync->releaseAll();
        QCoreApplication::processEvents();
    }
}

TEST(LogoutConfirmDialogModel, SyncFirstUpdatesTheCountAndTheChoiceFollowsTheDownloads)
{
    LogoutConfirmDialogModel model;
    auto gate = std::make_shared<LogoutWait>();
    std::int64_t left = 2;
    LogoutConfirmRequest request;
    // 1536 is 1.5 times 1024, hence the "1.5 KB" below.
    request.cacheBytes = 1536;
    request.unsyncedChanges = 3;
    // Captures live in the closure and not in the coroutine frame, and left is read after the
    // wait. The closure therefore has to stay alive until the sync has ended.
    request.syncFirst = [gate, &left]() -> QCoro::Task<std::optional<std::int64_t>> {
        co_await gate->wait();
        co_return left;
    };
    auto answer = std::make_shared<std::optional<std::optional<LogoutConfirmResult>>>();
    QCoro::connect(model.show(request), qApp,
                   [answer](std::optional<LogoutConfirmResult> result) { *answer = result; });
    EXPECT_TRUE(model.isOpen());
    EXPECT_EQ(model.unsyncedChanges(), 3);
    EXPECT_TRUE(model.deleteFiles());
    EXPECT_EQ(model.cacheSizeText(), QStringLiteral("1.5 KB"));

    model.syncFirst();
    EXPECT_TRUE(model.isSyncing());
    model.confirm(); // disabled while the sync runs
    EXPECT_TRUE(model.isOpen());
    gate->open();
    ASSERT_TRUE(runUntil([&] { return !model.isSyncing(); }));
    EXPECT_TRUE(model.syncAttempted());
    // The count that syncFirst returned has replaced the 3 from the request.
    EXPECT_EQ(model.unsyncedChanges(), 2);

    model.setDeleteFiles(false);
    model.confirm();
    ASSERT_TRUE(runUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, LogoutConfirmResult{false});
    EXPECT_FALSE(model.isOpen());

    // Without downloads nothing is deleted, whatever the box says.
    LogoutConfirmRequest noDownloads;
    // Without the reset the first dialog's answer would satisfy the wait below at once. The same
    // model is shown a second time on purpose, so its state must start afresh from the new
    // request.
    answer->reset();
    QCoro::connect(model.show(noDownloads), qApp,
                   [answer](std::optional<LogoutConfirmResult> result) { *answer = result; });
    EXPECT_FALSE(model.deleteFiles());
    model.setDeleteFiles(true);
    model.confirm();
    ASSERT_TRUE(runUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, LogoutConfirmResult{false});
}

TEST(LogoutConfirmDialogModel, ASyncThatEndsAfterCancelChangesNothing)
{
    LogoutConfirmDialogModel model;
    auto gate = std::make_shared<LogoutWait>();
    LogoutConfirmRequest request;
    request.unsyncedChanges = 1;
    request.syncFirst = [gate]() -> QCoro::Task<std::optional<std::int64_t>> {
        co_await gate->wait();
        co_return 0;
    };
    auto answer = std::make_shared<std::optional<std::optional<LogoutConfirmResult>>>();
    QCoro::connect(model.show(request), qApp,
                   [answer](std::optional<LogoutConfirmResult> result) { *answer = result; });
    model.syncFirst();
    model.cancel(); // Cancel stays enabled while syncing
    ASSERT_TRUE(runUntil([&] { return answer->has_value(); }));
    // The inner optional is empty, the sign of a cancel, although the outer one is set.
    EXPECT_EQ(**answer, std::nullopt);
    gate->open();
    // Nothing observable is expected, so there is no condition to wait for. A few turns of the
    // event loop give the late result the chance to arrive and do damage.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(model.syncAttempted());
    // Still the count from the request, not the 0 the late sync returned.
    EXPECT_EQ(model.unsyncedChanges(), 1);
}

TEST(UserMenuController, InitialsTakeTheFirstAndLastWordUpperCased)
{
    // Words are split at any run of spaces or tabs and those in the middle are skipped, so "anna
    // maria beispiel" gives "AB". A single word gives one letter, and blank names give none. The
    // last case needs two UTF-16 units for its first letter, which must stay together.
    const std::pair<const char *, const char *> cases[] = {
        {"  anna   maria\tbeispiel  ", "AB"},
        {"jonas", "J"},
        {"", ""},
        {"   ", ""},
        {"Émile zola", "ÉZ"},
        {"\xF0\x9D\x90\x80lpha beta", "\xF0\x9D\x90\x80"
                                      "B"}, // a character outside the BMP
    };
    for (const auto &[name, initials] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UserMenuController::initialsOf(QString::fromUtf8(name)),
                  QString::fromUtf8(initials));
    }
}

TEST(UserMenuController, EntriesLeadToTheirRoutesWithAndWithoutAnEntity)
{
    struct Case
    {
        std::optional<std::string> entityId;
        std::vector<std::string> expected;
    };
    // The entity id is percent-encoded in the path, so "team a" becomes "team%20a". Without an
    // entity the tags lead to the private ones and openCollections() pushes nothing, which leaves
    // three routes for four calls.
    const Case cases[] = {
        {"team a",
         {"/me/profile", "/home/entities/team%20a/tags", "/home/entities/team%20a/collections",
          "/settings"}},
        {std::nullopt, {"/me/profile", "/home/private-tags", "/settings"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entityId.value_or("no entity"));
        std::vector<std::string> pushed;
        UserMenuServices services;
        services.push = [&pushed](const std::string &location) { pushed.push_back(location); };
        UserMenuController menu(services, c.entityId);
        EXPECT_EQ(menu.hasEntity(), c.entityId.has_value());
        menu.openProfile();
        menu.openTags();
        menu.openCollections();
        menu.openSettings();
        EXPECT_EQ(pushed, c.expected);
    }
}

TEST(UserMenuController, TheTriggerFollowsTheAccountTheCloudLinkAndTheBox)
{
    BehaviorSubject<std::optional<AuthState>> auth{std::nullopt};
    // Starts without a value, unlike the two subjects beside it, so the menu can be seen before
    // any status has arrived.
    StreamController<Result<ConnectionStatus>> connection;
    BehaviorSubject<BoxDiscoveryStatus> box{BoxDiscoveryUnknown{}};
    UserMenuServices services;
    services.authState = auth.stream();
    services.connection = connection.stream();
    services.boxStatus = box.stream();
    // Being connected is not enough to manage a box; the answer depends on its id, as the guest
    // and the admin box show.
    services.canManageRecorder = [](const std::string &id) { return id == "box_admin"; };
    UserMenuController menu(services, std::nullopt);

    EXPECT_FALSE(menu.isSignedIn());
    EXPECT_FALSE(menu.isBoxConnected());
    box.add(BoxDiscoveryConnected{"http://127.0.0.1:1", "box_guest"});
    EXPECT_TRUE(menu.isBoxConnected());
    EXPECT_FALSE(menu.managesBox());
    box.add(BoxDiscoveryConnected{"http://127.0.0.1:1", "box_admin"});
    EXPECT_TRUE(menu.managesBox());

    AuthState state;
    state.session.name = "Anna Beispiel";
    state.session.email = "anna@example.org";
    auth.add(state);
    EXPECT_TRUE(menu.isSignedIn());
    EXPECT_EQ(menu.initials(), QStringLiteral("AB"));
    EXPECT_EQ(menu.connectionProgress(), -1); // spinning until the first status
    // Connected is sent again before the failure, so the failure has to bring the progress down
    // from 1.0 and cannot pass by leaving an earlier 0.0 in place.
    const std::pair<Result<ConnectionStatus>, double> statuses[] = {
        {ConnectionStatus::Connected, 1.0},    {ConnectionStatus::Connecting, 0.0},
        {ConnectionStatus::Connected, 1.0},    {Failure::network("down"), 0.0},
        {ConnectionStatus::Disconnected, 0.0},
    };
    for (const auto &[status, progress] : statuses) {
        connection.add(status);
        EXPECT_EQ(menu.connectionProgress(), progress);
    }
}

TEST(UserMenuController, AMenuThatGoesAwayDismissesItsOpenConfirmation)
{
    BehaviorSubject<std::optional<AuthState>> auth{AuthState{}};
    auto settings = std::make_shared<FakeSettingsRepo>();
    int logouts = 0;
    UserMenuServices services;
    services.authState = auth.stream();
    // Deletions, byte scan and sync stay unset, which the flow takes as nothing to do, so it goes
    // straight to the dialog.
    services.logout.settings = settings;
    services.logout.logout = [&logouts](bool) -> QCoro::Task<Result<void>> {
        ++logouts;
        co_return Result<void>{};
    };
    services.logout.timers = std::make_shared<ManualTimerSource>();
    UserMenuController menu(services, std::nullopt);
    menu.logout();
    ASSERT_TRUE(runUntil([&] { return menu.logoutDialog()->isOpen(); }));
    // Hiding the menu has to answer the open dialog as well; otherwise the flow would wait on it
    // and isLoggingOut() would stay true.
    menu.setShown(false);
    ASSERT_TRUE(runUntil([&] { return !menu.isLoggingOut(); }));
    EXPECT_EQ(logouts, 0);
    EXPECT_TRUE(settings->updates.empty());
}
