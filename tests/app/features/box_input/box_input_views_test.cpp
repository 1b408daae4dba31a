/*
 * Drives the remote-control and team screens in real QML windows, drawn by the software renderer,
 * against a scripted FakeBox. The fixture scripts the box's input state, showInput opens a window
 * on a page model that outlives the windows, and the tests click items by key and then poll the
 * model until the box's answer has arrived in it. The team tests use the same window steps but
 * feed a sheet trigger or a BoxTeamsModel over a temporary database. A window has to be closed
 * before the model its QML is bound to goes away.
 */
#include "app/features/box_config/box_teams_model.h"
#include "app/features/box_input/box_input_page_model.h"
#include "app/features/recorder_entity_setup/recorder_entity_setup_sheet.h"
#include "app/shared/l10n/app_translator.h"
#include "core/async/timer_source.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Fixture for the window tests. window() hands the base class whatever window is current, so the
// keyed steps follow each window that a test puts in place of the last one.
class BoxInputViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    BoxInputViewTest() : KeyedWindowSteps(150ms) {}
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt takes the graphics API only before the first QQuickWindow is constructed, so this
        // comes ahead of every createTestWindow. The software renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        FakeBox::InputState state;
        state.profiles = Json::parse(R"([
            {"profile_id": "presenter", "name": "Presenter R400", "vid": "046d", "pid": "c538"}])");
        // The three actions differ in what picking them asks for: goal_home has no parameters and
        // binds at once, mark_scene has a number, a multi-choice and a free field and so opens the
        // editor, and stop_recording carries a confirm hint and an English label only.
        state.actions = Json::parse(R"([
            {"id": "goal_home", "labels": {"de": "Tor Heim", "en": "Home goal"}},
            {"id": "mark_scene", "labels": {"de": "Szene markieren", "en": "Mark scene"},
             "params": [{"key": "pre_roll_s", "type": "int", "min": 0, "max": 30, "default": 10},
                        {"key": "tags", "multi": true, "values": ["a", "b", "c"],
                         "value_labels": {"a": "Angriff", "b": "Abwehr", "c": "Konter"}},
                        {"key": "title"}]},
            {"id": "stop_recording", "labels": {"en": "Stop recording"},
             "confirm_hint": "destructive"}])");
        // The first remote is online, has three buttons and already has a profile and a name. The
        // other two have neither, so they are the ones to be set up.
        auto bank = FakeBox::inputDevice("usb:046d:c538:1", "Logitech R400", true, 3);
        bank["profile_id"] = "presenter";
        bank["custom_name"] = "Bank";
        // Index 2 is the button whose id ends in "btn/3"; the indexes count from 0, the ids from
        // 1. Two tests rely on this button refusing a hold.
        bank["buttons"][2]["supports_hold"] = false;
        // Button 1 starts with its single press bound in org:o1. That is why the picker offers to
        // clear "btn/1.single" but not "btn/2.double".
        bank["buttons"][0]["bindings"].push_back(
            {{"gesture", "single"}, {"action_id", "goal_home"}, {"scope", "org:o1"}});
        // Two online remotes share one vendor and product id, which is what makes picking their
        // model ambiguous; the third is offline and so can be removed.
        state.devices =
            Json::array({bank, FakeBox::inputDevice("usb:046d:c538:2", "Logitech R400", true, 3),
                         FakeBox::inputDevice("usb:1209:0001:9", "Pad", false, 2)});
        state.scopes = Json::parse(R"({"orgs": [{"id": "o1", "name": "Demo-Verein"}],
            "entities": [{"id": "t1", "name": "U17", "org_id": "o1"}]})");
        // The active scope gives an id without a name. The name has to be looked up in the scopes
        // above, where o1 is "Demo-Verein".
        state.activeScope = Json::parse(R"({"scope": "org:o1", "source": "recording"})");
        m_box.emulateInputApi(std::move(state));
    }
    // The window goes first because its QML holds plain pointers to the models; resetting a model
    // under an open window would leave the bindings pointing at a destroyed object.
    void TearDown() override
    {
        closeTestWindow(m_window);
        m_input.reset();
        m_teams.reset();
        // Lets work queued by the closed window and the models run while the engine and the box
        // still exist. Each of the 20 passes handles events for at most about 10 ms.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Opens the page afresh in a language and theme. The model is built on the first call only, so
    // a later call replaces the QML but keeps the data already loaded. A failed ASSERT in here
    // returns from this helper, not from the test that called it.
    void showInput(const char *language, bool dark = false)
    {
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        if (!m_input) {
            BoxInputPageServices services;
            services.api = std::make_shared<RecorderLocalApiHttp>();
            // The base URL is copied into the lambda, and the coroutine reads it from there, so
            // the callable has to stay alive until the coroutine has run. Keeping it in the
            // services does that.
            services.credentials =
                [base = m_box.baseUrl()]() -> QCoro::Task<std::optional<BoxInputCredentials>> {
                co_return BoxInputCredentials{base, "box-admin-token"};
            };
            // The model's timers run on manual time: nothing based on them fires until a test
            // calls advance().
            services.timers = m_timers;
            m_input = std::make_unique<BoxInputPageModel>(std::move(services));
        }
        // The third string declares the window's property and the map below gives its value. The
        // QML reads it as host.model, so the declared name, the map key and the QML have to agree.
        m_window = createTestWindow(
            m_engine,
            {"box_input_view_test", 460, 700, "BoxInputPageModel model",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background;"
             " BoxInputPanel { anchors.fill: parent; model: host.model } }"},
            {{"model", QVariant::fromValue(m_input.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // On a reopened page the model is already Loaded and this passes at once. Loaded says
        // nothing about the scene, so the pause after it leaves time for layout before clicks and
        // screenshots.
        ASSERT_TRUE(
            runUntil([&] { return m_input->phase() == BoxInputPageModel::Phase::Loaded; }, 10s));
        QTest::qWait(200);
    }
    // Builds the picture's name from its parts: ("list", "de", true) gives
    // "box_input_list_de_dark". Light pictures get no suffix, so the same name and language in
    // both themes do not overwrite each other.
    void shoot(const char *name, const char *language, bool dark = false)
    {
        screenshot(QStringLiteral("box_input_%1_%2%3")
                       .arg(QString::fromLatin1(name), language, dark ? "_dark" : ""));
    }
    // Looks a remote up in the model's current state and returns null while that state is not
    // Loaded. The pointer leads into that state, which a reload may replace, so callers ask again
    // in each poll instead of keeping it across a wait.
    const RecorderInputDevice *device(const std::string &key)
    {
        const auto *loaded = std::get_if<LoadableLoaded<BoxInputData>>(&m_input->cubit()->state());
        return loaded ? loaded->data.deviceByKey(key) : nullptr;
    }
    void waitClosed(const QString &key)
    {
        ASSERT_TRUE(runUntil([&] { return !shows(key); }, 5s)) << key.toStdString();
    }

    // Members are destroyed in reverse order, so the engine, declared first, outlasts the window
    // and the models that QML refers to.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    FakeBox m_box;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<BoxInputPageModel> m_input;
    std::unique_ptr<BoxTeamsModel> m_teams;
};

// Holds back the box's reply to the profile request to look at the sheet in the time between
// request and answer.
TEST_F(BoxInputViewTest, TheSetUpSheetStaysOpenUntilTheBoxHasAnsweredTheModel)
{
    // One online remote of the model: picking it assigns it directly.
    m_box.input().devices[0]["online"] = false;
    // The original responder is copied before it is replaced, because the wrapper still needs it
    // for the real answers. Only the profile path is held, and hold is captured by reference so
    // the test can switch it off later.
    auto answers = m_box.peer().responder;
    bool hold = true;
    m_box.peer().responder = [answers, &hold](const RecordedRequest &r) {
        auto reply = answers(r);
        // The original responder may have no reply for a request, so the reply is tested before it
        // is touched.
        if (reply && hold && r.path() == "/api/admin/input/devices/profile")
            reply->hold = true;
        return reply;
    };
    showInput("de");
    click("box_input.setup.usb:046d:c538:2");
    ASSERT_TRUE(runUntil([&] { return shows("box_input.setup_sheet.body"); }, 5s));
    click("box_input.profile.presenter");
    // The request must have reached the box before the sheet is checked. Without this wait the
    // sheet would be open simply because nothing had been sent yet.
    ASSERT_TRUE(runUntil(
        [&] { return m_box.peer().requestCount("/api/admin/input/devices/profile") == 1; }, 5s));
    // That something does not happen cannot be polled for, so the sheet gets a fixed time in which
    // a premature close would show.
    QTest::qWait(300);
    EXPECT_TRUE(shows("box_input.setup_sheet.body")) << "closed before the box answered";
    auto *entry = item("box_input.profile.presenter");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled()) << "a second model could be picked meanwhile";
    // Switched off before the release, so further requests on this path are answered straight away
    // and not held again.
    hold = false;
    m_box.peer().releaseHeld();
    waitClosed("box_input.setup_sheet.body");
    // A closed sheet does not prove the assignment. The profile is read from the model's loaded
    // state, which has to be Loaded and contain the remote at that moment.
    ASSERT_TRUE(runUntil(
        [&] {
            return device("usb:046d:c538:2") && device("usb:046d:c538:2")->profileId == "presenter";
        },
        10s));
}

// One flow on one model: the list in both languages and themes, set-up by identification, a direct
// binding, a binding with parameters, and a cell that does not react. Later steps build on the
// language, remote and scope left by the earlier ones.
TEST_F(BoxInputViewTest, ARemoteIsNamedAndAButtonBoundByTheKeys)
{
    // German last: the flow below goes on in the German dark window.
    for (const char *language : {"en", "de"}) {
        SCOPED_TRACE(language);
        showInput(language);
        EXPECT_TRUE(shows("box_input.active_scope"));
        // The box names no active scope, but lists it: the line says whose bindings, not the id.
        const auto scopeLine =
            item("box_input.active_scope.text")->property("text").toString().toStdString();
        EXPECT_NE(scopeLine.find("Demo-Verein"), std::string::npos) << scopeLine;
        EXPECT_EQ(scopeLine.find("org:o1"), std::string::npos) << scopeLine;
        EXPECT_TRUE(shows("box_input.setup.usb:046d:c538:2"));
        EXPECT_TRUE(shows("box_input.forget.usb:1209:0001:9")) << "offline: removable";
        EXPECT_FALSE(shows("box_input.forget.usb:046d:c538:1"));
        shoot("list", language);
        showInput(language, true);
        shoot("list", language, true);
    }

    // Two online remotes of the model: picking it starts the identification.
    click("box_input.setup.usb:046d:c538:2");
    ASSERT_TRUE(runUntil([&] { return shows("box_input.setup_sheet.body"); }, 5s));
    // The name is entered before the profile is picked, because picking closes the sheet. It turns
    // up again as the remote's custom name once the identification is done.
    item("box_input.setup.name_field")->setProperty("text", "Trainerbank");
    QTest::qWait(300);
    shoot("setup_sheet", "de", true);
    click("box_input.profile.presenter");
    waitClosed("box_input.setup_sheet.body");
    ASSERT_TRUE(runUntil([&] { return m_input->identifying(); }, 5s));
    QTest::qWait(200);
    EXPECT_TRUE(shows("box_input.identify_banner"));
    shoot("identify", "de", true);
    // The press tells the two equal remotes apart. The 700 ms after it are manual time, so the
    // step does not depend on how fast the machine is.
    m_box.pressButton("usb:046d:c538:2", "usb:046d:c538:2/btn/1");
    m_timers->advance(700ms);
    // Waiting for the custom name also makes the dereference below valid: customName is optional,
    // and a failed ASSERT leaves the test before it is read.
    ASSERT_TRUE(runUntil(
        [&] { return device("usb:046d:c538:2") && device("usb:046d:c538:2")->customName; }, 10s));
    EXPECT_EQ(*device("usb:046d:c538:2")->customName, "Trainerbank");
    EXPECT_EQ(device("usb:046d:c538:2")->profileId, "presenter");

    // The detail: a cell without parameters binds at once.
    ASSERT_TRUE(runUntil([&] { return shows("box_input.device.usb:046d:c538:1"); }, 5s));
    m_input->selectDevice("usb:046d:c538:1");
    ASSERT_TRUE(runUntil([&] { return shows("box_input.detail"); }, 5s));
    QTest::qWait(200);
    // No scope was chosen by hand; the model took it from the box. The bindings below are
    // therefore looked up under "org:o1".
    EXPECT_EQ(m_input->scope(), "org:o1") << "the box's active scope";
    shoot("detail", "de", true);
    // The rest in the light theme: the model keeps the chosen remote.
    showInput("de");
    m_input->selectDevice("usb:046d:c538:1");
    ASSERT_TRUE(runUntil([&] { return shows("box_input.detail"); }, 5s));
    QTest::qWait(200);
    shoot("detail", "de");
    // A cell's key is the button's id, a dot and the gesture: "usb:046d:c538:1/btn/2" with
    // "double". The same button is buttons[1] in the data.
    click("box_input.binding.usb:046d:c538:1/btn/2.double");
    ASSERT_TRUE(runUntil([&] { return shows("box_input.action_picker.body"); }, 5s));
    EXPECT_FALSE(shows("box_input.action_picker.clear"));
    shoot("picker", "de");
    click("box_input.action_picker.goal_home");
    waitClosed("box_input.action_picker.body");
    // The picker closes on its own account, so the binding is looked up in the model's state to
    // show that the change really arrived there.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *d = device("usb:046d:c538:1");
            return d && d->buttons[1].bindingFor("double", "org:o1");
        },
        5s));

    // An action with parameters opens the editor, whose values go to the box.
    click("box_input.binding.usb:046d:c538:1/btn/1.single");
    ASSERT_TRUE(runUntil([&] { return shows("box_input.action_picker.body"); }, 5s));
    EXPECT_TRUE(shows("box_input.action_picker.clear")) << "the cell is bound";
    click("box_input.action_picker.mark_scene");
    ASSERT_TRUE(runUntil([&] { return shows("box_input.params_sheet.body"); }, 5s));
    // The chips are clicked in the reverse of their declared order, so the result tells whether
    // the values follow the clicks or the declaration.
    click("box_input.param.tags.chip.c");
    click("box_input.param.tags.chip.a");
    QTest::qWait(100);
    shoot("params", "de");
    click("box_input.params_sheet.save");
    waitClosed("box_input.params_sheet.body");
    // This cell was already bound to goal_home, so waiting for just any binding would succeed at
    // once on the old one. The action id has to be compared as well.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto *d = device("usb:046d:c538:1");
            const auto *b = d ? d->buttons[0].bindingFor("single", "org:o1") : nullptr;
            return b && b->actionId == "mark_scene";
        },
        5s));
    // Copied by value, so the comparison does not depend on the state the binding was read from.
    const auto params =
        device("usb:046d:c538:1")->buttons[0].bindingFor("single", "org:o1")->params;
    // pre_roll_s was not touched and is sent with its default of 10. The tags clicked as c, a come
    // back in declared order as a, c, and the title left blank is missing altogether rather than
    // sent as an empty string.
    EXPECT_EQ(params, Json::parse(R"({"pre_roll_s": 10, "tags": ["a", "c"]})"));

    // A hold cell of a button that never reports a hold does not react.
    click("box_input.binding.usb:046d:c538:1/btn/3.hold");
    QTest::qWait(200);
    EXPECT_FALSE(shows("box_input.action_picker.body"));
}

// Runs changes through the model directly, without clicks, and compares the notices it raises. The
// cases share one box and one model and run in order, so each meets what the earlier ones left
// behind.
TEST_F(BoxInputViewTest, TheBoxsRefusalOfAChangeShowsItsReasonAndAChangeItTookShowsNothing)
{
    showInput("en");
    std::vector<QString> notices;
    // The handler fetches the text from lastNotice() when the signal arrives and collects each
    // one, so a notice shown twice would be seen as two entries.
    QObject::connect(m_input.get(), &BoxInputPageModel::noticeShown, m_input.get(),
                     [&] { notices.push_back(m_input->lastNotice()); });
    const auto bank = QStringLiteral("usb:046d:c538:1");
    // Its bindings are changed from the remote's detail.
    m_input->selectDevice(bank);
    ASSERT_TRUE(runUntil([&] { return shows("box_input.detail"); }, 5s));
    struct Case
    {
        // An empty notice marks a change that the box accepts; a filled one is the exact text of
        // the refusal.
        const char *name;
        std::function<void()> change;
        QString notice;
    };
    // The third case deletes goal_home from the box for good. The cases that need the box to know
    // this action therefore have to stand before it.
    const std::vector<Case> cases = {
        {"a binding the box takes",
         [&] { m_input->bind("goal_home", bank + "/btn/2", "single", {}); }, QString()},
        {"a hold on a button that never reports one",
         [&] { m_input->bind("goal_home", bank + "/btn/3", "hold", {}); },
         QStringLiteral(
             "This button never reports a hold — it always sends the same short pulse.")},
        {"an action the box no longer knows",
         [&] {
             m_box.input().actions.erase(0);
             m_input->bind("goal_home", bank + "/btn/2", "double", {});
         },
         QStringLiteral("The box does not know this action.")},
        {"removing a remote that is plugged in", [&] { m_input->forget(bank); },
         QStringLiteral("Unplug the remote control first to remove it.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the change and not after it, so a case is judged by what arrives from its
        // own start onwards.
        notices.clear();
        c.change();
        // An accepted change is recognised by its binding. The extra pause then gives an unwanted
        // notice time to appear. notices.front() in the message is evaluated only when the check
        // fails, and then the list is not empty.
        if (c.notice.isEmpty()) {
            ASSERT_TRUE(runUntil(
                [&] {
                    const auto *d = device(bank.toStdString());
                    return d && d->buttons[1].bindingFor("single", "org:o1");
                },
                5s));
            QTest::qWait(200);
            EXPECT_TRUE(notices.empty()) << notices.front().toStdString();
        } else {
            ASSERT_TRUE(runUntil([&] { return !notices.empty(); }, 5s));
            EXPECT_EQ(notices, std::vector<QString>{c.notice});
        }
    }
}

// Opens the sheet for a first connection, unticks one of three teams and confirms. All start
// ticked, so unticking t2 must answer with t1 and t3.
TEST_F(BoxInputViewTest, TheTeamSheetAnswersWithTheTickedTeams)
{
    for (const auto &[language, dark] : {std::pair{"de", false}, {"de", true}, {"en", false}}) {
        SCOPED_TRACE(std::string(language) + (dark ? " dark" : ""));
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The window holds nothing but a background; the sheet is put into its content item by the
        // call below. The property is declared just to fill the window's property slot.
        m_window = createTestWindow(
            m_engine,
            {"team_sheet_view_test", 700, 560, "bool unused",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background }"},
            {{"unused", true}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        RecorderEntitySetupTrigger trigger;
        trigger.kind = RecorderEntitySetupTrigger::Kind::FirstConnect;
        trigger.recorderId = "box-1";
        trigger.recorderName = "Halle";
        trigger.entities = {{"t1", "U17"}, {"t2", "U19"}, {"t3", "Damen"}};
        // The sheet's task ends only with an answer, and the answer comes from the clicks below.
        // So it is started here without waiting, and the shared outcome tells when it is done.
        auto outcome = std::make_shared<TaskOutcome<std::optional<std::vector<std::string>>>>();
        auto showing = zavro::test::detail::driveTask(
            showRecorderEntitySetupSheet(&m_engine, m_window->contentItem(), trigger, dark),
            outcome);
        ASSERT_TRUE(runUntil([&] { return shows("recorder_entity_setup.sheet.body"); }, 5s));
        QTest::qWait(200);
        EXPECT_FALSE(shows("recorder_entity_setup.sheet.dismiss_button"));
        shoot("team_sheet", language, dark);
        click("recorder_entity_setup.sheet.entity_checkbox.t2");
        click("recorder_entity_setup.sheet.confirm_button");
        ASSERT_TRUE(runUntil([&] { return outcome->done; }, 5s));
        // There are two layers: the outer optional says the task gave a value, the inner one that
        // this value is a list of teams. Both are needed before the double dereference.
        ASSERT_TRUE(outcome->value && *outcome->value);
        EXPECT_EQ(**outcome->value, (std::vector<std::string>{"t1", "t3"}));
        QTest::qWait(100);
    }
}

// Checks the sheet's model without a window. A name of blanks falls back to "Box " and the last
// six characters of the id, so "0123456789abcdef" becomes "Box abcdef".
TEST(RecorderEntitySetupSheetModelTest, StartsAllTickedAndShowsABlankNameAsTheFallback)
{
    RecorderEntitySetupTrigger trigger;
    trigger.kind = RecorderEntitySetupTrigger::Kind::NewEntities;
    trigger.recorderId = "0123456789abcdef";
    trigger.recorderName = "   ";
    trigger.entities = {{"t1", "U17"}, {"t2", "U19"}};
    RecorderEntitySetupSheetModel model(trigger);
    EXPECT_EQ(model.boxName(), "Box abcdef");
    EXPECT_EQ(model.selectedIds(), (QStringList{"t1", "t2"}));
    // Leaves t2 ticked on purpose for the steps that follow: dismiss() must answer with an empty
    // list in spite of the tick, and the later apply(), which would otherwise yield t2, must not
    // change that.
    model.selectNone();
    model.setSelected("t2", true);
    model.dismiss();
    // An answer holding an empty list differs from no answer at all: the first hides the teams,
    // the second means the sheet has not been answered.
    ASSERT_TRUE(model.answer());
    EXPECT_TRUE(model.answer()->empty()) << "\"Don't show\" hides every offered team";
    model.apply();
    EXPECT_TRUE(model.answer()->empty()) << "the first answer stands";

    trigger.kind = RecorderEntitySetupTrigger::Kind::FirstConnect;
    trigger.recorderName = "";
    RecorderEntitySetupSheetModel first(trigger);
    first.dismiss();
    EXPECT_FALSE(first.answer()) << "a first connection closes only by Apply";
}

// Runs the teams panel over a real database and document repository in a temporary directory, and
// creates a club through the dialog once per language and theme.
TEST_F(BoxInputViewTest, TheTeamsPanelCreatesAClubByItsKeys)
{
    // Declared before the database, so the directory is removed after the database has been
    // closed.
    QTemporaryDir dir;
    ZavroDb db{dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao dao{db};
    auto documents = std::make_shared<CrdtDocumentRepositoryImpl>(dao);
    // The first handler does nothing after a committed write and reports success. The second
    // supplies the step that appends the changes within the same write transaction, under org-1.
    documents->setLocalChangeHandlers(
        [](const CommittedLocalWrite &, std::vector<ChangeEntry>) -> QCoro::Task<Result<void>> {
            co_return Result<void>{};
        },
        [] {
            return LocalPersist(
                [](LocalWriteTransaction &transaction, const std::vector<ChangeEntry> &changes) {
                    return transaction.appendLocalChanges(changes, "org-1");
                });
        });
    auto visibility = std::make_shared<FakeEntityVisibilityRepository>(std::set<std::string>{});
    // A BehaviorSubject gives a new subscriber its latest value, so the model starts with the
    // connected box and not with the unknown state.
    BehaviorSubject<BoxDiscoveryStatus> box{BoxDiscoveryUnknown{}};
    BoxDiscoveryConnected connected;
    connected.recorderId = "box-1";
    box.add(connected);
    // The user administers box-1, and box-1 is also the recorder reported as connected above. The
    // ids have to match for the rights to apply to the connected box.
    auto context = PermissionContext::empty();
    context.userId = "user-1";
    context.boxAdminFor = {"box-1"};
    context.connectedRecorderIds = {"box-1"};
    BoxTeamsServices services;
    services.documents = documents;
    services.clock = std::make_shared<HlcClock>(HlcClock::create("node-v").value());
    services.visibility = visibility;
    services.permissions = std::make_shared<PermissionServiceImpl>();
    services.permissionContext = std::make_shared<FixedPermissionContextSource>(context);
    services.boxStatus = box.stream();
    m_teams = std::make_unique<BoxTeamsModel>(std::move(services));
    // These two names make the check of index 2 below meaningful: ignoring case, Zebras sorts
    // last, whereas a case-sensitive order would put it before "alpha Juniors", at index 1.
    ASSERT_TRUE(runTask(m_teams->createTeam("HSG Demo", "HSG"), 5s));
    ASSERT_TRUE(runTask(m_teams->createTeam("alpha Juniors", ""), 5s));

    for (const auto &[language, dark] : {std::pair{"de", false}, {"de", true}, {"en", false}}) {
        SCOPED_TRACE(std::string(language) + (dark ? " dark" : ""));
        closeTestWindow(m_window);
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createTestWindow(
            m_engine,
            {"box_teams_view_test", 420, 560, "BoxTeamsModel teams",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background;"
             " BoxTeamsPanel { anchors.fill: parent; model: host.teams } }"},
            {{"teams", QVariant::fromValue(m_teams.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(runUntil([&] { return shows("recorder_setup.entities_menu.list"); }, 5s));
        QTest::qWait(200);
        shoot("teams", language, dark);
        click("recorder_setup.entities_menu.create_button");
        ASSERT_TRUE(
            runUntil([&] { return shows("recorder_setup.entities_create_dialog.body"); }, 5s));
        // The blanks around the name are typed in deliberately; the team must end up as "Zebras".
        item("recorder_setup.entities_create_dialog.name_field")->setProperty("text", "  Zebras ");
        QTest::qWait(100);
        shoot("teams_create", language, dark);
        click("recorder_setup.entities_create_dialog.confirm_button");
        waitClosed("recorder_setup.entities_create_dialog.body");
        ASSERT_TRUE(runUntil([&] { return m_teams->teamViews().size() == 3; }, 5s));
        EXPECT_EQ(m_teams->teamViews()[2].name, "Zebras");
        // Removes the new team so that each pass starts from two again. Otherwise the wait for
        // exactly three would fail in the second pass.
        ASSERT_TRUE(runTask(m_teams->deleteTeam(m_teams->teamViews()[2].id), 5s));
        ASSERT_TRUE(runUntil([&] { return m_teams->teamViews().size() == 2; }, 5s));
    }
    // Done here and not left to TearDown, because the model uses the documents, the database and
    // the box status, which are locals of this test and are gone by then.
    closeTestWindow(m_window);
    m_teams.reset();
    (void)runTask(documents->getDocument("none"), 5s);
}

} // namespace
