/*
 * Drives the recorder setup wizard and the box sign-in dialog as real QML windows, while HTTP
 * fakes play the box, the router and the cloud. A test scripts the fakes, builds and shows the
 * page with makeWizard and showWizard or with showDialog, then types and clicks by item key and
 * checks the page, the state behind it and the requests the fakes received. The wizard's timers
 * are moved by hand, while HTTP and QML run on the real event loop and have to be waited for. A
 * window holds a raw pointer to its bloc or controller, so it is closed before that object is
 * replaced.
 */
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/recorder_setup/recorder_direct_pair_coordinator.h"
#include "app/features/recorder_setup/recorder_setup_bloc.h"
#include "app/shared/l10n/app_translator.h"
#include "core/async/timer_source.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "data/services/remote/recorder/recorder_setup_api.h"
#include "data/services/remote/router/glinet_api.h"
#include "domain/features/box/box_use_cases.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_glinet_router.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Succeeds at once and keeps the node id and admin token of each call, so a test can check the
// handover without a connection being made. The third argument is dropped.
class CountingConnect final : public ConnectToRecorderUseCase
{
public:
    QCoro::Task<Result<void>> call(std::string nodeId, std::string adminToken, std::string) override
    {
        calls.emplace_back(std::move(nodeId), std::move(adminToken));
        co_return Result<void>{};
    }
    std::vector<std::pair<std::string, std::string>> calls;
};

class RecorderSetupViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    RecorderSetupViewTest() : KeyedWindowSteps(150ms) {}
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt takes the graphics API only before the first window sets up its scene graph, so this
        // comes ahead of any window. Software rendering needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // Stored up front so that the router path signs in without asking. The failure test
        // removes it again to get the question.
        ASSERT_TRUE(runTask(m_secure->write("glinet_router_password", "router-pw"), 5s).ok());
    }
    void TearDown() override
    {
        // The window goes first, because its QML is bound to the raw bloc and controller pointers
        // released below.
        closeTestWindow(m_window);
        if (m_bloc)
            m_bloc->close();
        m_admin.reset();
        // Lets events queued by the closing run out while the fakes they may refer to are still
        // alive.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Builds a fresh bloc on the shared fakes without starting it. The detected local address is
    // the one thing that differs between the two paths: the first one leads to the router steps,
    // the other to direct setup.
    void makeWizard(bool onRouter)
    {
        RecorderSetupServices services;
        services.network = std::make_shared<NetworkDetector>([onRouter] {
            return std::vector<std::string>{onRouter ? "192.168.8.20" : "10.0.0.5"};
        });
        GlinetApiOptions router;
        router.baseUrl = m_router.baseUrl();
        auto passwords = std::make_shared<RouterPasswordStore>(m_secure);
        // The store is read at each call instead of once here. The wizard writes to the same
        // store, so a password entered later is seen by the router API without building it anew.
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
        services.membership = m_membership.stream();
        services.directPair = std::make_shared<RecorderDirectPairCoordinator>(
            RecorderDirectPairDeps{m_cloud.baseUrl(), {}, {}});
        services.accessToken = [] { return std::string("account-token"); };
        // Timers and clock share one source: advance(3s) fires what is due and moves the elapsed
        // time by the same three seconds, so the bloc never sees one without the other.
        services.timers = m_timers;
        services.clock = [timers = m_timers] { return timers->elapsed(); };
        // This destroys the previous bloc, so a window that still shows it must be closed before
        // makeWizard is called.
        m_bloc = std::make_unique<RecorderSetupBloc>(std::move(services));
    }
    // Replaces the window but keeps the bloc, which lets one bloc be shown in several languages.
    // The caller starts the bloc itself. A failed ASSERT leaves this helper only, as usual in
    // GoogleTest.
    void showWizard(const char *language, bool dark = false)
    {
        closeTestWindow(m_window);
        // Set before the window is created, so that its texts are in this language from the start.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The property declared here, the host.bloc read in the QML body and the key in the value
        // map name the same thing and must be changed together.
        m_window =
            createTestWindow(m_engine,
                             {"recorder_setup_view_test", 900, 680, "RecorderSetupBloc bloc",
                              " RecorderSetupPage { anchors.fill: parent; bloc: host.bloc }"},
                             {{"bloc", QVariant::fromValue(m_bloc.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        QTest::qWait(200);
    }
    double progress() const
    {
        return item("recorder_setup.page.progress")->property("value").toDouble();
    }
    // Replaces the whole text through the property instead of sending key events, so the field
    // needs no focus. The short wait lets bindings and handlers follow before the caller looks at
    // the result.
    void type(const QString &key, const QString &text)
    {
        auto *field = item(key);
        ASSERT_TRUE(field) << key.toStdString();
        field->setProperty("text", text);
        QTest::qWait(50);
    }
    // A key that is not on the page counts as disabled, so no null check is needed at the call.
    bool enabled(const QString &key) const
    {
        auto *found = item(key);
        return found && found->isEnabled();
    }
    // For example, "done" and "de" give the picture name recorder_setup_done_de.
    void shoot(const char *name, const char *language)
    {
        screenshot(QStringLiteral("recorder_setup_%1_%2").arg(QString::fromLatin1(name), language));
    }
    // Runs the event loop until the state holds this step, for five seconds at most. It looks at
    // the current state and not at a history, so it suits steps at which the wizard rests until a
    // click, an entry or a timer.
    bool waitForStep(RecorderSetupStep step)
    {
        return runUntil([&] { return m_bloc->state().step == step; }, 5s);
    }

    // Members are destroyed in reverse order: the controller and the bloc go before the timers,
    // the store and the fakes they use, and the engine outlives the window.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    FakeBox m_box{"box-7"};
    FakeGlinetRouter m_router;
    FakeHttpPeer m_cloud;
    std::shared_ptr<InMemorySecureStore> m_secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<CountingConnect> m_connect = std::make_shared<CountingConnect>();
    // Starts without a hint and replays its latest value to a new listener. A hint added once
    // therefore reaches every wizard built afterwards.
    BehaviorSubject<std::optional<MembershipHint>> m_membership{std::optional<MembershipHint>{}};
    std::unique_ptr<RecorderSetupBloc> m_bloc;
    std::unique_ptr<BoxAdminAuthController> m_admin;
};

// Each language runs the whole path with a new bloc, since a finished wizard cannot show the
// earlier pages again by itself.
TEST_F(RecorderSetupViewTest, TheDirectPathSetsUpTheBoxByItsKeys)
{
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        // Set again for each pass, because the pass before has just set this box up.
        m_box.emulateAdminApi({.provisioned = false});
        m_connect->calls.clear();
        if (m_bloc)
            m_bloc->close();
        closeTestWindow(m_window);
        makeWizard(false);
        showWizard(language);
        EXPECT_EQ(progress(), 0.0);
        m_bloc->start();
        // Checked before any wait, as detection moves on to the next step by itself.
        EXPECT_TRUE(shows("recorder_setup.detecting"));
        ASSERT_TRUE(waitForStep(RecorderSetupStep::directSetupInput));
        QTest::qWait(200);
        // Direct input puts the bar at 2/11, about 0.18. The tolerance covers the rounding of
        // doubles.
        EXPECT_NEAR(progress(), 2.0 / 11, 1e-9);
        EXPECT_FALSE(enabled("recorder_setup.direct_input.submit_button"));
        // The password typed next is valid, so the name of spaces is the one thing that can keep
        // the button disabled.
        type("recorder_setup.direct_input.name_field", "   ");
        type("recorder_setup.direct_input.password_field", "secret");
        EXPECT_FALSE(enabled("recorder_setup.direct_input.submit_button")) << "a name of spaces";
        type("recorder_setup.direct_input.name_field", "Main Pitch");
        type("recorder_setup.direct_input.email_field", "coach@example.com");
        // A blank at an end of the password is named, not sent and later taken for a network
        // failure: the box's sign-in trims, so such a password could never be typed again.
        EXPECT_FALSE(shows("recorder_setup.direct_input.password_problem"));
        type("recorder_setup.direct_input.password_field", "secret ");
        QTest::qWait(100);
        EXPECT_TRUE(shows("recorder_setup.direct_input.password_problem"));
        // The full sentence is compared in both languages, so a missing translation or a wrong key
        // fails here.
        EXPECT_EQ(findItem(*m_window, "recorder_setup.direct_input.password_problem")
                      ->property("text")
                      .toString(),
                  std::string(language) == "de"
                      ? QStringLiteral("Das Passwort darf nicht mit einem Leerzeichen beginnen "
                                       "oder enden.")
                      : QStringLiteral("The password must not begin or end with a space."));
        EXPECT_FALSE(enabled("recorder_setup.direct_input.submit_button"));
        shoot("direct_input_password_problem", language);
        // Taking the blank away must clear the message and free the button without any other
        // input.
        type("recorder_setup.direct_input.password_field", "secret");
        QTest::qWait(100);
        EXPECT_FALSE(shows("recorder_setup.direct_input.password_problem"));
        ASSERT_TRUE(enabled("recorder_setup.direct_input.submit_button"));
        shoot("direct_input", language);
        click("recorder_setup.direct_input.submit_button");
        ASSERT_TRUE(waitForStep(RecorderSetupStep::done));
        QTest::qWait(200);
        // The whole list is compared, so a second handover would fail as well. This is why the
        // calls are cleared at the start of each pass. The id and the token both come from the
        // fake box.
        EXPECT_EQ(m_connect->calls,
                  (std::vector<std::pair<std::string, std::string>>{{"box-7", "box-admin-token"}}));
        EXPECT_TRUE(shows("recorder_setup.done.finish_button"));
        shoot("done", language);
    }
}

// Walks the router path from the network list to the end. The ticks are checked through the submit
// button; the pairing itself is then finished with the link code.
TEST_F(RecorderSetupViewTest, TheRouterPathShowsEachStepAndPairsTheTicked)
{
    // Four networks of falling signal: two encrypted, one open and one whose entry has no
    // encryption field, which the list has to cope with.
    m_router.networks = Json::parse(R"([{"ssid": "Venue", "signal": -55, "encryption": "psk2"},
                                        {"ssid": "Cafe", "signal": -65, "encryption": "none"},
                                        {"ssid": "Hall", "signal": -75, "encryption": "psk2"},
                                        {"ssid": "Far", "signal": -90}])");
    m_router.wanOnline = {true};
    // The box counts as provisioned from the start, so one timer round is enough to get past
    // waitingForProvisioning. The link code is the one expected on the last page.
    m_box.emulateAdminApi({.provisioned = true, .linkCode = "482913"});
    MembershipHint hint;
    hint.organizations = {{.id = "o1", .name = "FC Nord"}, {.id = "o2", .name = "HSG Süd"}};
    // Added once, before the loop: both wizards get it from the subject. With two organizations
    // the wizard stops at selectingOrgs.
    m_membership.add(hint);
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        if (m_bloc)
            m_bloc->close();
        closeTestWindow(m_window);
        makeWizard(true);
        showWizard(language);
        m_bloc->start();
        ASSERT_TRUE(waitForStep(RecorderSetupStep::enteringPassword));
        QTest::qWait(250);
        // The step enteringPassword covers the picker as well as the password page, so the step
        // alone does not tell which one is shown. The tile does.
        ASSERT_TRUE(shows("recorder_setup.wifi_picker.tile.Venue"));
        shoot("wifi_picker", language);
        // Cafe is listed as open, and picking it still leads to the password page.
        click("recorder_setup.wifi_picker.tile.Cafe");
        ASSERT_TRUE(shows("recorder_setup.wifi_password.password_field"));
        type("recorder_setup.wifi_password.password_field", "wrong");
        click("recorder_setup.wifi_password.pick_another_button");
        // Going back must clear the password held in the bloc. The field keeps a text of its own,
        // so it is checked separately after the next pick.
        EXPECT_EQ(m_bloc->state().password, "");
        click("recorder_setup.wifi_picker.tile.Venue");
        EXPECT_EQ(item("recorder_setup.wifi_password.password_field")->property("text").toString(),
                  QString())
            << "another network starts with an empty field";
        type("recorder_setup.wifi_password.password_field", "venue-pw");
        shoot("wifi_password", language);
        click("recorder_setup.wifi_password.connect_button");
        ASSERT_TRUE(waitForStep(RecorderSetupStep::waitingForWan));
        QTest::qWait(150);
        shoot("waiting_for_wan", language);
        // The timer must be armed before time is moved. An advance made too early finds nothing
        // due, a timer armed later would count from the new time, and the step below would never
        // come.
        ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }, 5s));
        m_timers->advance(3s);
        ASSERT_TRUE(waitForStep(RecorderSetupStep::waitingForProvisioning));
        // The new step arms its own timer, so the same wait is needed before the second advance.
        ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }, 5s));
        m_timers->advance(3s);
        ASSERT_TRUE(waitForStep(RecorderSetupStep::selectingOrgs));
        QTest::qWait(200);
        shoot("select_orgs", language);
        // Both organizations start ticked. One click on each leaves none, which disables the
        // button; the second click on o2 ticks it again and enables it.
        click("recorder_setup.select_orgs.checkbox.o1");
        click("recorder_setup.select_orgs.checkbox.o2");
        EXPECT_FALSE(enabled("recorder_setup.select_orgs.submit")) << "nothing ticked";
        click("recorder_setup.select_orgs.checkbox.o2");
        ASSERT_TRUE(enabled("recorder_setup.select_orgs.submit"));
        click("recorder_setup.select_orgs.use_code_instead");
        ASSERT_TRUE(waitForStep(RecorderSetupStep::awaitingOrgLink));
        QTest::qWait(150);
        // The page must show the code the box handed out, unchanged, as this is what the user
        // passes on.
        EXPECT_EQ(item("recorder_setup.org_link.code")->property("text").toString(), "482913");
        shoot("org_link", language);
        // An empty 204 is enough for success. The path carries the id of the box, so a request for
        // another recorder would miss this script.
        m_cloud.scriptJson("/api/recorders/box-7/link-org", 204, "");
        click("recorder_setup.org_link.confirm_button");
        ASSERT_TRUE(waitForStep(RecorderSetupStep::done));
    }
}

// One bloc serves both languages here: the first pass ends in the failed step and the second
// starts from there under a new window.
TEST_F(RecorderSetupViewTest, AFailureFillsTheBarAndTryAgainStartsOver)
{
    // With no networks to list, the wizard has nothing to pick at the end of the test and its
    // loading state can be checked.
    m_router.networks = Json::array();
    ASSERT_TRUE(runTask(m_secure->remove("glinet_router_password"), 5s).ok());
    makeWizard(true);
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        showWizard(language);
        // Serves as the start as well: in the first pass the bloc has not run yet, in the second
        // it leaves the failed step.
        m_bloc->retry();
        // The question for the router password is a flag in the state and not a step, so
        // waitForStep cannot be used.
        ASSERT_TRUE(runUntil([&] { return m_bloc->state().routerPasswordNeeded; }, 5s));
        QTest::qWait(150);
        shoot("router_password", language);
        type("recorder_setup.router_password.password_field", "not-it");
        click("recorder_setup.router_password.submit_button");
        ASSERT_TRUE(waitForStep(RecorderSetupStep::failed));
        QTest::qWait(150);
        EXPECT_EQ(progress(), 1.0);
        EXPECT_TRUE(shows("recorder_setup.failed.retry_button"));
        shoot("failed", language);
    }
    // The English window is still open on the failed page. This time the button is clicked, where
    // the loop called retry() on the bloc.
    click("recorder_setup.failed.retry_button");
    ASSERT_TRUE(runUntil([&] { return m_bloc->state().routerPasswordNeeded; }, 5s))
        << "the refused password is asked again";
    // This is the password SetUp had stored, the one the fake router accepts, so the wizard gets
    // past the sign-in.
    type("recorder_setup.router_password.password_field", "router-pw");
    click("recorder_setup.router_password.submit_button");
    ASSERT_TRUE(waitForStep(RecorderSetupStep::enteringPassword));
    QTest::qWait(150);
    EXPECT_TRUE(shows("recorder_setup.loading_networks")) << "an empty scan keeps loading";
}

// Uses the window, the fake box and the connect recorder of the wizard tests, but builds no bloc,
// so m_bloc stays null and TearDown skips it.
class BoxAdminAuthViewTest : public RecorderSetupViewTest
{
protected:
    // Opens the dialog on a new controller and clears the notices and close results of the one
    // before. The old window is closed first because it is bound to the controller replaced below.
    void showDialog(const char *language, bool foreign)
    {
        closeTestWindow(m_window);
        m_notices.clear();
        BoxAdminAuthServices services;
        RecorderLocalApiOptions options;
        // The relay fake is the one origin the API may send a reset mail request to. A relay
        // address on any other origin, such as the box's own, is refused.
        options.relayOrigins = {m_relay.baseUrl()};
        services.api = std::make_shared<RecorderLocalApiHttp>(std::move(options));
        services.connect = m_connect;
        services.requestBoxInfo = [this] { ++m_infoRequests; };
        // Texts are collected in the order they come and the duration is ignored. As hiding does
        // nothing, m_notices holds everything shown since it was last cleared.
        services.showNotice = [this](const std::string &text, std::chrono::milliseconds) {
            m_notices.push_back(text);
        };
        services.hideNotice = [] {};
        m_admin = std::make_unique<BoxAdminAuthController>(std::move(services));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createTestWindow(m_engine,
                                    {"box_admin_auth_view_test", 900, 680,
                                     "BoxAdminAuthController controller",
                                     " BoxAdminAuthDialog { anchors.fill: parent; "
                                     " controller: host.controller }"},
                                    {{"controller", QVariant::fromValue(m_admin.get())}});
        ASSERT_TRUE(m_window);
        m_closed.clear();
        // Connected before show(), so no result is missed. With the controller as context, the
        // connection ends together with it.
        QObject::connect(m_admin.get(), &BoxAdminAuthController::closed, m_admin.get(),
                         [this](bool ok) { m_closed.push_back(ok); });
        m_admin->show(m_box.baseUrl(), "box-7", foreign);
        QTest::qWait(300);
    }

    FakeHttpPeer m_relay;
    std::vector<std::string> m_notices;
    std::vector<bool> m_closed;
    // Not reset by showDialog, so it adds up over all dialogs of a test.
    int m_infoRequests = 0;
};

TEST_F(BoxAdminAuthViewTest, SignsInWithTheTrimmedPasswordAndHandsTheTokenOver)
{
    // Set once, as signing in does not change the password of the box.
    m_box.emulateAdminApi({.password = "admin-pw"});
    for (const char *language : {"de", "en"}) {
        SCOPED_TRACE(language);
        showDialog(language, false);
        EXPECT_FALSE(shows("box_auth.foreign_box_hint"));
        // The field carries its label and the lock in front of it.
        EXPECT_TRUE(shows("box_auth.password_field.icon"));
        EXPECT_EQ(findItem(*m_window, "box_auth.password_label")->property("text").toString(),
                  std::string(language) == "de" ? QStringLiteral("Admin-Passwort")
                                                : QStringLiteral("Admin password"));
        shoot("admin_dialog", language);
        // The fake counts on across both passes, so the blank try is measured against the count
        // before it and not against zero.
        const int logins = m_box.peer().requestCount("/api/admin/login");
        type("box_auth.password_field", "   ");
        click("box_auth.login_button");
        EXPECT_EQ(m_box.peer().requestCount("/api/admin/login"), logins)
            << "only spaces: nothing sent";
        type("box_auth.password_field", "nope");
        click("box_auth.login_button");
        // The error text marks the end of the refused sign-in. The button must then be enabled
        // again for another try.
        ASSERT_TRUE(runUntil([&] { return !m_admin->errorText().isEmpty(); }, 5s));
        QTest::qWait(150);
        EXPECT_TRUE(enabled("box_auth.login_button"));
        shoot("admin_dialog_wrong_password", language);
        type("box_auth.password_field", "  admin-pw  ");
        click("box_auth.login_button");
        ASSERT_TRUE(runUntil([&] { return !m_closed.empty(); }, 5s));
        EXPECT_EQ(m_closed, std::vector<bool>{true});
        // The list holds the calls of both passes, so the latest one is compared.
        EXPECT_EQ(m_connect->calls.back(),
                  (std::pair<std::string, std::string>{"box-7", "box-admin-token"}));
        // Shows that the blanks were cut before sending. The sign-in is the last request the box
        // sees, because the connect that follows is a recorder and sends nothing. Parsing both
        // sides makes the layout of the JSON irrelevant.
        EXPECT_EQ(Json::parse(m_box.peer().requests().back().body.toStdString()),
                  Json::parse(R"({"password": "admin-pw"})"));
    }
    // Two passes with one successful sign-in each. The blank and the refused tries ask for no box
    // info.
    EXPECT_EQ(m_infoRequests, 2);
    showDialog("de", true);
    EXPECT_TRUE(shows("box_auth.foreign_box_hint"));
    shoot("admin_dialog_foreign", "de");
    click("box_auth.close_button");
    // Closing without a sign-in reports false. showDialog cleared the results, so this is the only
    // entry.
    EXPECT_EQ(m_closed, std::vector<bool>{false});
}

// Runs four resets in one dialog. The notices are cleared between them because their number is
// waited for, while the request totals go on counting.
TEST_F(BoxAdminAuthViewTest, ARateLimitedResetNeverRelaysAndASentOneNamesTheHint)
{
    m_box.emulateAdminApi({.email = "coach@example.com"});
    showDialog("en", false);
    m_box.peer().scriptJson("/api/admin/reset-password", 429, "{}");
    click("box_auth.forgot_password_button");
    ASSERT_TRUE(runUntil([&] { return shows("box_auth.reset_dialog.confirm_button"); }, 5s));
    shoot("admin_reset_question", "en");
    click("box_auth.reset_dialog.confirm_button");
    // The second notice holds the outcome, so the test waits for both. The first one comes while
    // the reset is still running.
    ASSERT_TRUE(runUntil([&] { return m_notices.size() == 2; }, 5s));
    EXPECT_EQ(m_notices[1], "Please wait one minute before trying again.");
    EXPECT_EQ(m_relay.totalRequests(), 0);

    m_notices.clear();
    // The box does not send the mail itself: it answers with a relay address and a signed payload
    // for the app to pass on. This address is on the allowed origin, so the relay is called once.
    m_relay.scriptJson("/relay", 200, "{}");
    m_box.peer().scriptJson("/api/admin/reset-password", 200,
                            Json{{"relay_url", m_relay.baseUrl() + "/relay"},
                                 {"relay_payload", "p"},
                                 {"relay_signature", "s"},
                                 {"email_hint", "c***@example.com"}}
                                .dump());
    click("box_auth.forgot_password_button");
    ASSERT_TRUE(runUntil([&] { return shows("box_auth.reset_dialog.confirm_button"); }, 5s));
    click("box_auth.reset_dialog.confirm_button");
    ASSERT_TRUE(runUntil([&] { return m_notices.size() == 2; }, 5s));
    EXPECT_EQ(m_notices[1], "New password was sent to c***@example.com.");
    EXPECT_EQ(m_relay.totalRequests(), 1);

    // A relay address this App does not trust is named as such, not as a network failure.
    m_notices.clear();
    m_box.peer().scriptJson("/api/admin/reset-password", 200,
                            Json{{"relay_url", m_box.baseUrl() + "/relay"},
                                 {"relay_payload", "p"},
                                 {"relay_signature", "s"},
                                 {"email_hint", "c***@example.com"}}
                                .dump());
    click("box_auth.forgot_password_button");
    ASSERT_TRUE(runUntil([&] { return shows("box_auth.reset_dialog.confirm_button"); }, 5s));
    click("box_auth.reset_dialog.confirm_button");
    ASSERT_TRUE(runUntil([&] { return m_notices.size() == 2; }, 5s));
    EXPECT_EQ(m_notices[1],
              "The box named a relay address this app does not trust. The email was not sent.");
    // The total stays at one from the reset before, and the box got no relay request either: the
    // address is refused before anything is sent.
    EXPECT_EQ(m_relay.totalRequests(), 1);
    EXPECT_EQ(m_box.peer().requestCount("/relay"), 0);

    // Changes the running fake, so the next request already finds no address. The reset then ends
    // at its first notice, without the question.
    m_box.admin().email.clear();
    m_notices.clear();
    click("box_auth.forgot_password_button");
    ASSERT_TRUE(runUntil([&] { return !m_notices.empty(); }, 5s));
    EXPECT_EQ(m_notices[0], "No email address stored on the recorder.");
}

} // namespace
