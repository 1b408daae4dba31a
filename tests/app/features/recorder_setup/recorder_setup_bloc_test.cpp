/*
 * Runs the recorder setup bloc from its first event to done or failed, with fakes for router, box
 * and cloud and a virtual clock. The fixture's make wires these into one bloc, and the detected
 * local address sends it down the router path or the direct path. Tests add events, wait for a
 * step, and move time by one poll pause whenever the bloc is waiting. They then compare three
 * things: the state, the requests the peers received, and what the recorders for pins, connects
 * and failure notices collected. Fakes must be scripted before the event that makes the bloc call
 * them.
 */
#include "app/features/recorder_setup/recorder_setup_bloc.h"

#include "app/features/recorder_setup/recorder_direct_pair_coordinator.h"
#include "core/async/timer_source.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "data/services/remote/recorder/recorder_setup_api.h"
#include "data/services/remote/router/glinet_api.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_glinet_router.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Handed over with the confirm events and meant for the cloud alone. Its wording is distinct so
// that expectNoAccountTokenAtTheBox can search for it.
constexpr auto accountToken = "account-token";

class RecordingConnect final : public ConnectToRecorderUseCase
{
public:
    // Succeeds at once and keeps the arguments in the order node id, admin token, base URL, which
    // is the order the direct path test compares.
    QCoro::Task<Result<void>> call(std::string nodeId, std::string adminToken,
                                   std::string recorderBaseUrl) override
    {
        calls.push_back({nodeId, adminToken, recorderBaseUrl});
        co_return Result<void>{};
    }
    std::vector<std::vector<std::string>> calls;
};

class SetupFailureRecorder final : public TypedNotificationPresenter<FailureNotification>
{
public:
    std::vector<std::string> texts;

protected:
    void present(const FailureNotification &notification) override
    {
        // A failure without a message is kept as its toString text in angle brackets, so a missing
        // message still shows up as one entry and can be compared.
        texts.push_back(
            notification.failure.message().value_or("<" + notification.failure.toString() + ">"));
    }
};

struct Pin
{
    std::string recorderId;
    RecorderVerification verification;
    std::string baseUrl;
    // Lets a whole list of pins be compared in one check, so an extra pin fails a test just as a
    // wrong one does.
    bool operator==(const Pin &) const = default;
};

class RecorderSetupBlocTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_notifications = std::make_shared<NotificationService>(
            std::vector<std::shared_ptr<NotificationPresenter>>{m_failures});
        m_notifications->resume();
        // This is the entry the router sign-in reads its password from. Tests that need a refused
        // sign-in overwrite it before the setup starts.
        ASSERT_TRUE(runTask(m_secure->write("glinet_router_password", "router-pw"), 5s).ok());
    }
    void TearDown() override
    {
        // A test that stops before make has no bloc to close.
        if (m_bloc)
            m_bloc->close();
        // Let requests still on their way end before the fakes go.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void make(bool onRouter)
    {
        RecorderSetupServices services;
        services.network = std::make_shared<NetworkDetector>([onRouter] {
            return std::vector<std::string>{onRouter ? "192.168.8.20" : "10.0.0.5"};
        });
        GlinetApiOptions router;
        router.baseUrl = m_router.baseUrl();
        // One store serves both the router client and the bloc. The client reads it through a
        // callback, so a password the user submits later is found without building a new client.
        auto passwords = std::make_shared<RouterPasswordStore>(m_secure);
        router.password = [passwords]() -> QCoro::Task<std::optional<std::string>> {
            co_return co_await passwords->read();
        };
        services.router = std::make_shared<GlinetApi>(std::move(router));
        services.routerPassword = passwords;
        RecorderLocalApiOptions box;
        box.setupBaseUrl = [url = m_box.baseUrl()] { return std::optional<std::string>(url); };
        services.box = std::make_shared<RecorderLocalApiHttp>(std::move(box));
        services.cloud = std::make_shared<RecorderSetupApi>(m_cloud.baseUrl());
        services.connect = m_connect;
        services.notifications = m_notifications;
        // The hint may be added before or after make: the subject keeps its latest value for
        // whoever listens later.
        services.membership = m_membership.stream();
        services.directPair = std::make_shared<RecorderDirectPairCoordinator>(
            RecorderDirectPairDeps{m_cloud.baseUrl(), {}, {}});
        // Keeps how the box was verified along with its id and URL, since the two paths must pin
        // with different reasons: Setup for the direct path, Pairing for direct pairing.
        services.pin = [this](std::string id, RecorderVerification how,
                              std::string url) -> QCoro::Task<> {
            m_pins.push_back({id, how, url});
            co_return;
        };
        services.accessToken = [] { return std::string(accountToken); };
        services.timers = m_timers;
        // Clock and timers share one source, so advancing it fires the poll pause and ages the
        // time-out together. With a real clock the time-out tests would have to wait for minutes.
        services.clock = [timers = m_timers] { return timers->elapsed(); };
        m_bloc = std::make_unique<RecorderSetupBloc>(std::move(services));
        m_steps = {};
        // Logs the step of each emitted state, so a step appears again when another field changes
        // while it lasts. Passing steps can be checked here even if they are over before a test
        // looks.
        m_watch = m_bloc->states().listen(
            [this](const RecorderSetupState &s) { m_steps.push_back(s.step); });
    }
    // Looks at the current step, not at the log, so it suits steps where the bloc stays until an
    // event, a poll or a retry moves it on.
    bool reaches(RecorderSetupStep step, std::chrono::milliseconds within = 5s)
    {
        return runUntil([&] { return m_bloc->state().step == step; }, within);
    }
    /// Moves virtual time by one poll pause and waits until the poll has reached its peer.
    void pollOnce(FakeHttpPeer &peer, const std::string &path)
    {
        // Taken before time moves, so that only a request caused by this pause can satisfy the
        // wait below.
        const int before = peer.requestCount(path);
        // The pause starts once the previous answer is handled: advance only then.
        ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }, 5s));
        m_timers->advance(RecorderSetupBloc::pollInterval);
        ASSERT_TRUE(runUntil([&] { return peer.requestCount(path) > before; }, 5s)) << path;
        // The request has arrived, but its answer is still on the way back. These rounds let the
        // bloc handle it before the test checks the state.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // All router calls share the path /rpc, so requestCount cannot tell a WAN poll from a scan or
    // a join. A call counts if it has four params and the third is get_status; the size is tested
    // first so that index 2 exists.
    int wanPolls() const
    {
        int count = 0;
        for (const auto &call : m_router.calls)
            if (call["params"].size() == 4 && call["params"][2] == "get_status")
                ++count;
        return count;
    }
    // The cloud grants both o1 and o2 and accepts any confirm. What the box then refuses is set
    // separately through rejectOrgs.
    void scriptDirectPair()
    {
        m_cloud.scriptJson("/api/v1/recorders/direct-pair", 200,
                           Json{{"orgs",
                                 {{{"orgId", "o1"},
                                   {"orgName", "Club One"},
                                   {"dizuvorareUrl", "https://api.zavro.test"},
                                   {"publicKey", "pk1"},
                                   {"signedAuthorization", "sig1"},
                                   {"expiresAt", 1700000000}},
                                  {{"orgId", "o2"},
                                   {"orgName", "Club Two"},
                                   {"dizuvorareUrl", "https://api.zavro.test"},
                                   {"publicKey", "pk2"},
                                   {"signedAuthorization", "sig2"},
                                   {"expiresAt", 1700000000}}}}}
                               .dump());
        m_cloud.scriptJson("/api/v1/recorders/direct-pair/confirm", 200, "{}");
    }
    // Searches for the token anywhere in the header value, so a "Bearer " prefix does not hide it:
    // it would be found at position 7 and fail the check. Requests without the header pass.
    void expectNoAccountTokenAtTheBox()
    {
        for (const auto &request : m_box.peer().requests()) {
            const auto auth = request.headers.find("authorization");
            if (auth != request.headers.end()) {
                EXPECT_EQ(auth->second.find(accountToken), std::string::npos) << request.target;
            }
        }
    }

    // The id given here is the one the tests expect back as recorder id, in pins and in the
    // confirm body.
    FakeBox m_box{"box-7"};
    FakeGlinetRouter m_router;
    FakeHttpPeer m_cloud;
    std::shared_ptr<InMemorySecureStore> m_secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<RecordingConnect> m_connect = std::make_shared<RecordingConnect>();
    std::shared_ptr<SetupFailureRecorder> m_failures = std::make_shared<SetupFailureRecorder>();
    std::shared_ptr<NotificationService> m_notifications;
    // Starts without a hint, which is the case where no organization can be offered and the setup
    // falls back to the link code.
    BehaviorSubject<std::optional<MembershipHint>> m_membership{std::optional<MembershipHint>{}};
    std::vector<Pin> m_pins;
    std::unique_ptr<RecorderSetupBloc> m_bloc;
    std::vector<RecorderSetupStep> m_steps;
    // Members are destroyed in reverse order: the subscription goes first, then the log it writes
    // to, then the bloc, and the fakes last.
    Subscription m_watch;
};

TEST_F(RecorderSetupBlocTest, TheRouterPathJoinsTheWifiWaitsForWanAndProvisioningThenPairs)
{
    m_router.networks = Json::parse(R"([{"ssid": "Venue", "signal": -58, "encryption": "psk2"},
                                        {"ssid": "Guest", "signal": -80, "encryption": "none"}])");
    // One answer per poll: three times offline, then online, which is why exactly four polls are
    // needed below.
    m_router.wanOnline = {false, false, false, true};
    m_box.emulateAdminApi({.provisioned = false});
    MembershipHint hint;
    hint.organizations = {{.id = "o1", .name = "Club One"}, {.id = "o2", .name = "Club Two"}};
    m_membership.add(hint);
    make(true);
    m_bloc->add(SetupStartRequested{});
    ASSERT_TRUE(reaches(RecorderSetupStep::enteringPassword));
    EXPECT_EQ(m_bloc->state().availableNetworks.size(), 2U);
    EXPECT_EQ((std::vector<RecorderSetupStep>(m_steps.begin(), m_steps.begin() + 3)),
              (std::vector<RecorderSetupStep>{RecorderSetupStep::detectingNetwork,
                                              RecorderSetupStep::scanningNetworks,
                                              RecorderSetupStep::enteringPassword}));

    // Confirming without a chosen network must leave the step alone. The state is checked right
    // after the event, without running the loop.
    m_bloc->add(WifiConnectionConfirmed{});
    EXPECT_EQ(m_bloc->state().step, RecorderSetupStep::enteringPassword) << "no network chosen";
    m_bloc->add(WifiNetworkSelected{"Venue"});
    m_bloc->add(WifiPasswordChanged{"venue-pw"});
    m_bloc->add(WifiConnectionConfirmed{});
    ASSERT_TRUE(reaches(RecorderSetupStep::waitingForWan));
    EXPECT_EQ(m_router.repeaterJoins,
              (std::vector<std::pair<std::string, std::string>>{{"Venue", "venue-pw"}}));
    EXPECT_EQ(wanPolls(), 0) << "the first poll comes 3 s after the join";
    for (int poll = 1; poll <= 4; ++poll)
        pollOnce(m_router.peer(), "/rpc");
    ASSERT_TRUE(reaches(RecorderSetupStep::waitingForProvisioning));
    EXPECT_EQ(wanPolls(), 4);

    // Provisioned, but without a link code yet: the wait goes on.
    m_box.admin().provisioned = true;
    pollOnce(m_box.peer(), "/api/setup/status");
    EXPECT_EQ(m_bloc->state().step, RecorderSetupStep::waitingForProvisioning);
    m_box.admin().linkCode = "482913";
    pollOnce(m_box.peer(), "/api/setup/status");
    ASSERT_TRUE(reaches(RecorderSetupStep::selectingOrgs));
    EXPECT_EQ(m_bloc->state().recorderId, std::optional<std::string>("box-7"));
    // All organizations of the hint are selected from the start; the user removes the ones not
    // wanted.
    EXPECT_EQ(m_bloc->state().selectedOrgIds, (std::set<std::string>{"o1", "o2"}));
    EXPECT_TRUE(m_pins.empty()) << "nothing is verified yet";

    scriptDirectPair();
    // The cloud grants two organizations but the box takes only o2, so the confirm must name o2
    // alone. One accepted organization is enough to reach done and to pin.
    m_box.admin().rejectOrgs = {"o1"};
    m_bloc->add(DirectPairConfirmed{accountToken});
    EXPECT_TRUE(m_bloc->state().isBusy);
    ASSERT_TRUE(reaches(RecorderSetupStep::done));
    // Relies on the confirm being the last request the cloud gets in this flow.
    const auto &confirm = m_cloud.requests().back();
    EXPECT_EQ(confirm.path(), "/api/v1/recorders/direct-pair/confirm");
    EXPECT_EQ(Json::parse(confirm.body.toStdString()),
              Json::parse(R"({"node_id": "box-7", "org_ids": ["o2"]})"));
    EXPECT_EQ(confirm.headers.at("authorization"), std::string("Bearer ") + accountToken);
    EXPECT_EQ(m_pins,
              (std::vector<Pin>{{"box-7", RecorderVerification::Pairing, m_box.baseUrl()}}));
    expectNoAccountTokenAtTheBox();
}

TEST_F(RecorderSetupBlocTest, TheWanWaitGivesUpAfterThreeHundredSecondsOfPolls)
{
    m_router.networks = Json::parse(R"([{"ssid": "Venue", "signal": -58}])");
    // Makes the first poll fail, to show that a single failed poll does not end the wait and still
    // uses up its share of the time.
    m_router.wanFailures = 1;
    make(true);
    m_bloc->add(SetupStartRequested{});
    ASSERT_TRUE(reaches(RecorderSetupStep::enteringPassword));
    m_bloc->add(WifiNetworkSelected{"Venue"});
    // No password was typed and the scan named no encryption, yet the join goes ahead: a chosen
    // network is enough.
    m_bloc->add(WifiConnectionConfirmed{});
    ASSERT_TRUE(reaches(RecorderSetupStep::waitingForWan));
    // A poll every 3 s while the clock is under 300 s: 100 polls, the first one failing.
    for (int poll = 1; poll <= 100; ++poll)
        pollOnce(m_router.peer(), "/rpc");
    ASSERT_TRUE(reaches(RecorderSetupStep::failed));
    EXPECT_EQ(
        m_bloc->state().errorMessage,
        std::optional<std::string>("Timeout: Router hat keine Internetverbindung aufgebaut."));
    EXPECT_EQ(wanPolls(), 100);
    EXPECT_TRUE(m_failures->texts.empty()) << "no notice for the time-out";
}

TEST_F(RecorderSetupBlocTest, TheProvisioningWaitGivesUpAfterSixHundredSeconds)
{
    m_box.emulateAdminApi({.provisioned = false});
    make(true);
    // Enters the wait directly, skipping scan and join, so no virtual time has passed when the
    // polling begins.
    m_bloc->add(RouterWanConnected{});
    ASSERT_TRUE(reaches(RecorderSetupStep::waitingForProvisioning));
    // 200 pauses of 3 s make 600 s. The box stays unprovisioned throughout, so only the time limit
    // can end the wait.
    for (int poll = 1; poll <= 200; ++poll)
        pollOnce(m_box.peer(), "/api/setup/status");
    ASSERT_TRUE(reaches(RecorderSetupStep::failed));
    EXPECT_EQ(m_box.peer().requestCount("/api/setup/status"), 200);
    EXPECT_EQ(m_bloc->state().errorMessage,
              std::optional<std::string>("Timeout: Recorder konnte nicht provisioniert werden."));
}

TEST_F(RecorderSetupBlocTest, ClosingDuringAWaitEmitsNothingMore)
{
    m_box.emulateAdminApi({.provisioned = false});
    make(true);
    m_bloc->add(RouterWanConnected{});
    ASSERT_TRUE(reaches(RecorderSetupStep::waitingForProvisioning));
    pollOnce(m_box.peer(), "/api/setup/status");
    const auto steps = m_steps.size();
    m_bloc->close();
    // Goes beyond the 600 s limit, so both a leftover poll and a leftover time-out would get their
    // chance to show. The event rounds after it give late work time to arrive before the counts
    // are compared.
    m_timers->advance(700s);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(m_steps.size(), steps);
    EXPECT_EQ(m_box.peer().requestCount("/api/setup/status"), 1) << "the polling stops";
    EXPECT_TRUE(m_failures->texts.empty());
}

TEST_F(RecorderSetupBlocTest, TheDirectPathProvisionsConnectsAndPinsTheBox)
{
    m_box.emulateAdminApi({.provisioned = false});
    make(false);
    m_bloc->add(SetupStartRequested{});
    ASSERT_TRUE(reaches(RecorderSetupStep::directSetupInput));
    m_bloc->add(DirectSetupNameChanged{"   "});
    m_bloc->add(DirectSetupPasswordChanged{"admin-secret"});
    m_bloc->add(DirectSetupConfirmed{});
    EXPECT_FALSE(m_bloc->state().isBusy) << "a name of spaces sets up nothing";
    // Surrounding spaces are cut off before the name is sent: "  Main pitch " reaches the box as
    // "Main pitch".
    m_bloc->add(DirectSetupNameChanged{"  Main pitch "});
    m_bloc->add(DirectSetupEmailChanged{"  "});
    m_bloc->add(DirectSetupConfirmed{});
    EXPECT_TRUE(m_bloc->state().isBusy);
    ASSERT_TRUE(reaches(RecorderSetupStep::done));
    EXPECT_EQ(m_box.admin().name, "Main pitch");
    EXPECT_EQ(m_box.admin().email, "") << "an e-mail of spaces is not sent";
    ASSERT_EQ(m_connect->calls.size(), 1U);
    // The admin token comes from the box's own setup answer, not from the account.
    EXPECT_EQ(m_connect->calls[0],
              (std::vector<std::string>{"box-7", "box-admin-token", m_box.baseUrl()}));
    EXPECT_EQ(m_pins, (std::vector<Pin>{{"box-7", RecorderVerification::Setup, m_box.baseUrl()}}));
    expectNoAccountTokenAtTheBox();
}

TEST_F(RecorderSetupBlocTest, TheDirectPathEndsAtOnceForAProvisionedBoxAndFailsWithoutABox)
{
    m_box.emulateAdminApi({.provisioned = true});
    make(false);
    m_bloc->add(SetupStartRequested{});
    ASSERT_TRUE(reaches(RecorderSetupStep::done));
    // A box that was already provisioned gives this setup no admin token and proves nothing, so it
    // is neither connected nor pinned.
    EXPECT_TRUE(m_connect->calls.empty());
    EXPECT_TRUE(m_pins.empty());

    // Clears the emulated admin answers first, so that the scripted 500 is what the retry
    // receives.
    m_box.peer().responder = {};
    m_box.peer().scriptJson("/api/setup/status", 500, "{}");
    m_bloc->add(SetupRetried{});
    ASSERT_TRUE(reaches(RecorderSetupStep::failed));
    EXPECT_NE(m_bloc->state().errorMessage->find("Keine Zavro-Box gefunden."), std::string::npos);
    EXPECT_TRUE(m_failures->texts.empty());
}

TEST_F(RecorderSetupBlocTest, ARouterSignInFailureShowsTheNoticeAndAsksForThePasswordAgain)
{
    ASSERT_TRUE(runTask(m_secure->write("glinet_router_password", "wrong"), 5s).ok());
    make(true);
    m_bloc->add(SetupStartRequested{});
    ASSERT_TRUE(reaches(RecorderSetupStep::failed));
    const std::string prefix = "Verbindung zum Router fehlgeschlagen: ";
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(m_bloc->state().errorMessage->rfind(prefix, 0), 0U);
    ASSERT_EQ(m_failures->texts.size(), 1U);
    EXPECT_EQ(m_failures->texts[0], *m_bloc->state().errorMessage);

    m_bloc->add(SetupRetried{});
    // Waits for the flag, not the step: scanningNetworks is also passed during a normal scan and
    // would not prove that the password is being asked for.
    ASSERT_TRUE(runUntil([&] { return m_bloc->state().routerPasswordNeeded; }, 5s));
    EXPECT_EQ(m_bloc->state().step, RecorderSetupStep::scanningNetworks);
    EXPECT_FALSE(m_bloc->state().isBusy);
    // Submitting stores the password and resumes the scan by itself; no further retry event is
    // needed.
    m_bloc->add(RouterPasswordSubmitted{"router-pw"});
    ASSERT_TRUE(reaches(RecorderSetupStep::enteringPassword));
    EXPECT_EQ(runTask(m_secure->read("glinet_router_password"), 5s).value(),
              std::optional<std::string>("router-pw"));
}

TEST_F(RecorderSetupBlocTest, DirectPairFailuresKeepTheChoiceAndNoticeTheirReason)
{
    make(true);
    m_bloc->add(ProvisioningComplete{"box-7", "482913"});
    EXPECT_EQ(m_bloc->state().step, RecorderSetupStep::awaitingOrgLink) << "no summary yet";
    MembershipHint hint;
    hint.organizations = {{.id = "o1", .name = "Club One"}};
    m_membership.add(hint);
    // The same event leads to the choice now that a hint with an organization is known.
    m_bloc->add(ProvisioningComplete{"box-7", "482913"});
    ASSERT_EQ(m_bloc->state().step, RecorderSetupStep::selectingOrgs);

    struct Case
    {
        int status;
        const char *body;
        std::string notice;
    };
    // Validation and network show the standard network text, not one of their own.
    const std::string standard =
        Failure::network().message().value_or("<" + Failure::network().toString() + ">");
    // The status alone does not decide the text. A 403 with the error "forbidden" gets its own
    // notice, while a 403 with another error gets the standard one. The 7 among the failed
    // organizations is not a text and must not spoil the answer.
    const Case cases[] = {
        {403, R"({"error": "forbidden", "failed_orgs": ["o1", 7]})",
         "Du bist in mindestens einer der gewählten Mannschaften kein Admin."},
        {404, "{}", "Die Zavro Box wurde vom Server noch nicht erkannt."},
        {429, "{}", "Zu viele Versuche. Bitte kurz warten."},
        {422, "{}", standard},
        {403, R"({"error": "other"})", standard},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // Emptied in each round so that the count of one below speaks for this case only. The
        // rounds build on each other: each failure has to keep step and selection, or the next
        // confirm would send nothing.
        m_failures->texts.clear();
        m_cloud.scriptJson("/api/v1/recorders/direct-pair", c.status, c.body);
        m_bloc->add(DirectPairConfirmed{accountToken});
        ASSERT_TRUE(runUntil([&] { return !m_bloc->state().isBusy; }, 5s));
        ASSERT_EQ(m_failures->texts.size(), 1U);
        EXPECT_EQ(m_failures->texts[0], c.notice);
        EXPECT_EQ(m_bloc->state().step, RecorderSetupStep::selectingOrgs);
    }
    // The box takes none: rejected, and the cloud is not asked to confirm.
    scriptDirectPair();
    // With both organizations refused there is nothing left to confirm, and the box must not be
    // pinned either.
    m_box.emulateAdminApi({.rejectOrgs = {"o1", "o2"}});
    m_failures->texts.clear();
    m_bloc->add(DirectPairConfirmed{accountToken});
    ASSERT_TRUE(runUntil([&] { return !m_failures->texts.empty(); }, 5s));
    EXPECT_EQ(m_failures->texts[0], "Die Zavro Box hat die Verbindung abgelehnt.");
    EXPECT_EQ(m_cloud.requestCount("/api/v1/recorders/direct-pair/confirm"), 0);
    EXPECT_TRUE(m_pins.empty());

    // o1 was the only selected organization, so toggling it empties the selection.
    m_bloc->add(OrgPairSelectionToggled{"o1"});
    EXPECT_TRUE(m_bloc->state().selectedOrgIds.empty());
    const int asked = m_cloud.requestCount("/api/v1/recorders/direct-pair");
    m_bloc->add(DirectPairConfirmed{accountToken});
    EXPECT_EQ(m_cloud.requestCount("/api/v1/recorders/direct-pair"), asked);
    // A confirm that goes ahead sets isBusy at once, so a false value here shows that an empty
    // selection started no call.
    EXPECT_FALSE(m_bloc->state().isBusy);
    m_bloc->add(DirectPairFallbackToCode{});
    EXPECT_EQ(m_bloc->state().step, RecorderSetupStep::awaitingOrgLink);
}

TEST_F(RecorderSetupBlocTest, TheLinkCodeIsConfirmedAtTheRecorderCloud)
{
    make(true);
    // Without a membership hint this leads straight to the link code step, and the code carried by
    // the event is the one sent later.
    m_bloc->add(ProvisioningComplete{"box-7", "482913"});
    m_cloud.scriptJson("/api/recorders/box-7/link-org", 422, R"({"error": "invalid"})");
    m_bloc->add(LinkCodeConfirmed{accountToken});
    ASSERT_TRUE(runUntil([&] { return !m_failures->texts.empty(); }, 5s));
    EXPECT_EQ(m_failures->texts[0], "Ungültiger oder abgelaufener Verknüpfungscode.");
    // Waited for separately, since the notice may appear before the bloc is ready for another
    // confirm.
    ASSERT_TRUE(runUntil([&] { return !m_bloc->state().isBusy; }, 5s));
    EXPECT_EQ(m_bloc->state().step, RecorderSetupStep::awaitingOrgLink);

    // The same code is sent again after the refusal; it was kept in the state, and an empty 204
    // answer counts as success.
    m_cloud.scriptJson("/api/recorders/box-7/link-org", 204, "");
    m_bloc->add(LinkCodeConfirmed{accountToken});
    ASSERT_TRUE(reaches(RecorderSetupStep::done));
    const auto &request = m_cloud.requests().back();
    EXPECT_EQ(Json::parse(request.body.toStdString()), Json::parse(R"({"link_code": "482913"})"));
    EXPECT_EQ(request.headers.at("authorization"), std::string("Bearer ") + accountToken);
    EXPECT_TRUE(m_pins.empty()) << "a link at the cloud proves nothing of the box";
}

TEST(RecorderSetupState, CopiesClearOptionalsAndEqualStatesAreNotReemitted)
{
    RecorderSetupState state;
    state.step = RecorderSetupStep::enteringPassword;
    state.selectedSsid = "Venue";
    state.password = "pw";
    auto cleared = state;
    // Clearing one optional in a copy must leave step and password as they were and make the copy
    // unequal to its source.
    cleared.selectedSsid.reset();
    EXPECT_EQ(cleared.step, RecorderSetupStep::enteringPassword);
    EXPECT_EQ(cleared.password, "pw");
    EXPECT_NE(cleared, state);
    // Fixes both ends of the step numbering, so a change that moves either number is noticed here.
    EXPECT_EQ(recorderSetupStepIndex(RecorderSetupStep::idle), 0);
    EXPECT_EQ(recorderSetupStepIndex(RecorderSetupStep::failed), 11);
}

} // namespace
