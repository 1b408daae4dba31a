/*
 * Tests the cubit that lists a box's input remotes, teaches it their models and binds their
 * buttons, then the plain functions over its data. The cubit tests talk to a fake box over
 * loopback while a manual timer source drives two polls, one for devices and one for learn events.
 * A step therefore needs both clocks: tick() moves the virtual one to fire a poll and then waits
 * in real time for the answer. The later tests need no box and fill BoxInputData or an action by
 * hand.
 */
#include "app/features/box_input/box_input_cubit.h"
#include "app/features/box_input/box_input_params.h"

#include "core/async/timer_source.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const char *const devicesPath = "/api/admin/input/devices";
const char *const learnEventsPath = "/api/admin/input/learn/events";

class BoxInputCubitTest : public testing::Test
{
protected:
    // The members, m_cubit among them, are built before this body runs. The box gets its input API
    // only now, which is in time because the tests load nothing before start().
    BoxInputCubitTest()
    {
        FakeBox::InputState state;
        state.profiles = Json::parse(
            R"([{"profile_id": "clicker", "name": "Clicker", "vid": "046d", "pid": "c52b"}])");
        state.actions = Json::parse(R"([{"id": "goal", "labels": {"en": "Goal"}}])");
        state.devices = Json::array({FakeBox::inputDevice("usb:046d:c52b:1", "Clicker A", true),
                                     FakeBox::inputDevice("usb:046d:c52b:2", "Clicker B", true)});
        m_box.emulateInputApi(std::move(state));
    }
    ~BoxInputCubitTest() override
    {
        // The order matters: the cubit is closed first, then the answers still held are let go,
        // and the wait lets them arrive while the cubit, the API and the box all still exist.
        m_cubit->close();
        m_box.peer().releaseHeld();
        settle();
    }

    /// Lets answers on loopback arrive: real waits, since the virtual clock moves only the polls.
    static void settle(int turns = 10)
    {
        // Ten turns of 20 ms make about 200 ms of real time, during which the event loop keeps
        // running.
        for (int i = 0; i < turns; ++i) {
            QEventLoop loop;
            QTimer::singleShot(20ms, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    // Null while loading or after a failure. The pointer leads into the cubit's current state, so
    // call this again after each wait instead of keeping the result.
    const BoxInputData *data() const
    {
        const auto *loaded = std::get_if<LoadableLoaded<BoxInputData>>(&m_cubit->state());
        return loaded ? &loaded->data : nullptr;
    }
    int requests(const std::string &path) { return m_box.peer().requestCount(path); }
    void tick(std::chrono::milliseconds by)
    {
        m_timers->advance(by);
        settle();
    }

    // The declaration order is needed: the cubit takes the address of the box, the API and the
    // timers in its initializer, and being last it is destroyed before them.
    FakeBox m_box;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<RecorderLocalApiHttp> m_api = std::make_shared<RecorderLocalApiHttp>();
    std::unique_ptr<BoxInputCubit> m_cubit =
        std::make_unique<BoxInputCubit>(m_box.baseUrl(), m_api, "box-admin-token", m_timers);
};

TEST_F(BoxInputCubitTest, AFailedFirstLoadStartsNoPollAndALaterStartStartsExactlyOne)
{
    // Without the actions the whole load fails, unlike the missing profiles further down, and no
    // device poll is started.
    m_box.input().failing.insert("/api/admin/input/actions");
    runTask(m_cubit->start(), 10s);
    const auto *failed = std::get_if<LoadableFailed<BoxInputData>>(&m_cubit->state());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->failure.kind(), FailureKind::Network);
    EXPECT_EQ(failed->failure.message(), "recorder unreachable");
    EXPECT_FALSE(m_cubit->devicePollRunning());
    const int before = requests(devicesPath);
    // Long enough for three device polls at 2 seconds each, so a poll that was running would show.
    tick(6s);
    EXPECT_EQ(requests(devicesPath), before);

    m_box.input().failing.clear();
    // Missing profiles alone still give a loaded state, without models.
    m_box.input().failing.insert("/api/admin/input/profiles");
    runTask(m_cubit->start(), 10s);
    ASSERT_TRUE(data());
    EXPECT_TRUE(data()->profiles.empty());
    EXPECT_EQ(data()->devices.size(), 2u);
    // The cubit is already running, so this second start must not add another timer.
    runTask(m_cubit->start(), 10s);
    const int loaded = requests(devicesPath);
    tick(2s);
    ASSERT_TRUE(runUntil([&] { return requests(devicesPath) >= loaded + 1; }, 10s));
    // runUntil returns at the first new request. The extra wait gives a second poll the time to
    // show up before the exact count.
    settle();
    EXPECT_EQ(requests(devicesPath), loaded + 1) << "one poll per tick, not one per start";
}

TEST_F(BoxInputCubitTest, ThePollNeverOverlapsAndAnAnswerAfterCloseIsDropped)
{
    runTask(m_cubit->start(), 10s);
    ASSERT_TRUE(data());
    const int loaded = requests(devicesPath);
    // The box keeps back its answer on this path but still counts the request, which leaves the
    // poll unfinished for as long as the test wants.
    m_box.input().held.insert(devicesPath);
    tick(2s);
    ASSERT_TRUE(runUntil([&] { return requests(devicesPath) == loaded + 1; }, 10s));
    tick(2s);
    tick(2s);
    EXPECT_EQ(requests(devicesPath), loaded + 1) << "ticks are skipped while a poll is out";

    m_box.input().devices.push_back(FakeBox::inputDevice("usb:1:2:3", "New", true));
    // Closing comes before the release, so the answer reaches a cubit that is already closed. Its
    // last state stays readable and still has the two devices of the first load.
    m_cubit->close();
    m_box.peer().releaseHeld();
    settle();
    ASSERT_TRUE(data());
    EXPECT_EQ(data()->devices.size(), 2u) << "nothing is published after close";
}

TEST_F(BoxInputCubitTest, ThePollRefreshesDevicesButNotActionsOrProfiles)
{
    runTask(m_cubit->start(), 10s);
    m_box.input().devices.push_back(FakeBox::inputDevice("usb:1:2:3", "New", false));
    m_box.input().activeScope = Json::parse(R"({"scope": "org:o1", "source": "live"})");
    const int actions = requests("/api/admin/input/actions");
    tick(2s);
    ASSERT_TRUE(runUntil([&] { return data() && data()->devices.size() == 3u; }, 10s));
    ASSERT_TRUE(data()->activeScope);
    // The poll brings the devices and the active scope only. The other lists change seldom and
    // wait for a full load.
    EXPECT_EQ(requests("/api/admin/input/actions"), actions);
}

TEST_F(BoxInputCubitTest, IdentificationAssignsTheModelAndNameToTheFirstPressedRemote)
{
    runTask(m_cubit->start(), 10s);
    ASSERT_TRUE(runTask(m_cubit->startProfileIdentification("clicker", "Bank"), 10s));
    ASSERT_TRUE(data());
    EXPECT_TRUE(data()->learnModeActive);
    EXPECT_EQ(data()->identifyingProfileId, "clicker");
    tick(700ms);
    EXPECT_TRUE(data()->learnModeActive) << "no press yet";

    // The second remote is pressed on purpose: an assignment that simply took the first device in
    // the list would fail here.
    m_box.pressButton("usb:046d:c52b:2", "usb:046d:c52b:2/btn/1");
    tick(700ms);
    ASSERT_TRUE(runUntil([&] { return data() && !data()->identifyingProfileId; }, 10s));
    const auto *device = data()->deviceByKey("usb:046d:c52b:2");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->profileId, "clicker");
    EXPECT_EQ(device->customName, "Bank");
    EXPECT_FALSE(data()->learnModeActive);
    // Learn mode is switched off on the box too, not just in the cubit's state, and its poll stops
    // with it.
    EXPECT_FALSE(m_box.input().learnEnabled);
    EXPECT_FALSE(m_cubit->learnPollRunning());
}

TEST_F(BoxInputCubitTest, ARefusedIdentificationShowsFailedAndSkipsTheName)
{
    m_box.input().profileSyncs = false;
    runTask(m_cubit->start(), 10s);
    ASSERT_TRUE(runTask(m_cubit->startProfileIdentification("clicker", "Bank"), 10s));
    m_box.pressButton("usb:046d:c52b:1", "usb:046d:c52b:1/btn/1");
    tick(700ms);
    ASSERT_TRUE(runUntil([&] { return data() && data()->profileAssignmentError; }, 10s));
    EXPECT_EQ(data()->profileAssignmentError, "profile_sync_failed");
    EXPECT_FALSE(data()->identifyingProfileId);
    // The name is sent only after the profile was accepted, so a refused remote doesn't end up
    // half set up.
    EXPECT_EQ(requests("/api/admin/input/devices/name"), 0);
    // The error stays across reloads until the next learn start.
    runTask(m_cubit->load(), 10s);
    EXPECT_EQ(data()->profileAssignmentError, "profile_sync_failed");
    ASSERT_TRUE(runTask(m_cubit->startProfileIdentification("clicker", std::nullopt), 10s));
    EXPECT_FALSE(data()->profileAssignmentError);
}

TEST_F(BoxInputCubitTest, LearnModeOffEndsTheIdentificationWithoutAssigning)
{
    runTask(m_cubit->start(), 10s);
    ASSERT_TRUE(runTask(m_cubit->startProfileIdentification("clicker", std::nullopt), 10s));
    // The press comes before learn mode goes off, so a single answer brings both the event and the
    // end. The event is listed, but the end wins and nothing is assigned.
    m_box.pressButton("usb:046d:c52b:1", "usb:046d:c52b:1/btn/1");
    m_box.input().learnEnabled = false;
    tick(700ms);
    ASSERT_TRUE(runUntil([&] { return data() && !data()->identifyingProfileId; }, 10s));
    EXPECT_FALSE(data()->learnModeActive);
    EXPECT_EQ(data()->learnEvents.size(), 1u) << "the events are listed";
    EXPECT_EQ(requests("/api/admin/input/devices/profile"), 0);
    EXPECT_FALSE(m_cubit->learnPollRunning());
}

TEST_F(BoxInputCubitTest, TheLearnCursorOnlyMovesForwardAndLateAnswersOfAnEarlierRunAreDropped)
{
    runTask(m_cubit->start(), 10s);
    // Identify nothing, only listen: no profile pending after the first answer with events.
    ASSERT_TRUE(runTask(m_cubit->startProfileIdentification("clicker", std::nullopt), 10s));
    // The higher cursor comes first in the answer. The cursor must be the largest seen, 5, and not
    // that of the last event, 3, or events would be read twice.
    m_box.input().learnEvents = Json::parse(R"([
        {"cursor": 5, "device_key": "usb:x:y:1", "button_key": "b"},
        {"cursor": 3, "device_key": "usb:x:y:2", "button_key": "b"}])");
    m_box.input().profileSyncs = false;
    tick(700ms);
    ASSERT_TRUE(runUntil([&] { return data() && data()->profileAssignmentError; }, 10s));
    EXPECT_EQ(m_cubit->learnCursor(), 5);

    // A new run: a poll is held out, then the run restarts; its late answer changes nothing.
    ASSERT_TRUE(runTask(m_cubit->startProfileIdentification("clicker", std::nullopt), 10s));
    m_box.input().held.insert(learnEventsPath);
    m_box.input().learnEvents = Json::parse(R"([
        {"cursor": 9, "device_key": "usb:046d:c52b:1", "button_key": "b"}])");
    tick(700ms);
    // The count covers both runs: one poll in the first run and the held one now.
    ASSERT_TRUE(runUntil([&] { return requests(learnEventsPath) == 2; }, 10s));
    tick(700ms);
    EXPECT_EQ(requests(learnEventsPath), 2) << "no second learn poll while one is out";
    // Polls of the next run are answered normally again, while the answer already held waits for
    // releaseHeld() below. That makes it arrive after the restart.
    m_box.input().held.clear();
    m_box.input().learnEvents = Json::array();
    ASSERT_TRUE(runTask(m_cubit->startProfileIdentification("clicker", std::nullopt), 10s));
    m_box.peer().releaseHeld();
    settle();
    // Neither the 5 of the first run nor the 9 of the held answer may survive. With 9 kept, the
    // new run would skip its own events with lower cursors.
    EXPECT_EQ(m_cubit->learnCursor(), 0);
    EXPECT_TRUE(data()->learnEvents.empty());
    EXPECT_EQ(data()->identifyingProfileId, "clicker");

    // The new run counts from cursor 0 again.
    m_box.input().learnEnabled = true;
    // Cursor 2 lies below the 5 reached in the first run, so it is taken over only because the
    // restart went back to 0.
    m_box.input().learnEvents = Json::parse(R"([
        {"cursor": 2, "device_key": "", "button_key": "b"}])");
    m_box.input().profileSyncs = true;
    tick(700ms);
    ASSERT_TRUE(runUntil([&] { return data() && !data()->identifyingProfileId; }, 10s));
    EXPECT_EQ(m_cubit->learnCursor(), 2);
}

TEST_F(BoxInputCubitTest, ChangesReloadOnlyWhenAcceptedAndPassRefusalCodesOn)
{
    runTask(m_cubit->start(), 10s);
    // The device poll doesn't read the actions, so requests on this path count full loads.
    const int loads = requests("/api/admin/input/actions");
    // A change returns the refusal code of the box, or nullopt when it was accepted. The refused
    // one leaves the count of loads as it was, the accepted one below adds exactly one.
    EXPECT_EQ(runTask(m_cubit->bind("unknown", "usb:046d:c52b:1/btn/1", "single", Json::object(),
                                    "org:o1"),
                      10s),
              "unknown_action");
    EXPECT_EQ(requests("/api/admin/input/actions"), loads);
    EXPECT_EQ(runTask(m_cubit->bind("goal", "usb:046d:c52b:1/btn/1", "single",
                                    Json::parse(R"({"title": "Tor"})"), "org:o1"),
                      10s),
              std::nullopt);
    EXPECT_EQ(requests("/api/admin/input/actions"), loads + 1);
    // Fetched after the bind, since the reload has put a new state in place.
    const auto *button = &data()->deviceByKey("usb:046d:c52b:1")->buttons[0];
    ASSERT_TRUE(button->bindingFor("single", "org:o1"));
    EXPECT_EQ(data()->boundScopesFor(*data()->deviceByKey("usb:046d:c52b:1")),
              std::set<std::string>{"org:o1"});

    EXPECT_TRUE(runTask(m_cubit->unbind("usb:046d:c52b:1/btn/1", "single", "org:o1"), 10s));
    // The remotes of the fixture are online, and the box forgets only those that are not.
    EXPECT_EQ(runTask(m_cubit->forget("usb:046d:c52b:1"), 10s), "device_online");
    EXPECT_EQ(runTask(m_cubit->assignProfile("nope", "clicker"), 10s), "unknown_device");
    EXPECT_TRUE(runTask(m_cubit->rename("usb:046d:c52b:1", "Bank"), 10s));
    EXPECT_EQ(data()->deviceByKey("usb:046d:c52b:1")->customName, "Bank");
}

// Builds a bare device with no buttons or names. By default it is offline and has no instance
// kind, which makes it a possible twin in the adoption test.
RecorderInputDevice device(std::string key, bool online = false,
                           std::optional<std::string> kind = std::nullopt)
{
    RecorderInputDevice d;
    d.deviceKey = std::move(key);
    d.online = online;
    d.instanceKind = std::move(kind);
    return d;
}

TEST(BoxInputDataTest, DefaultNamesFollowTheKeysInTextOrder)
{
    BoxInputData data;
    data.devices = {device("usb:9:1:1"), device("usb:10:1:1"), device("a")};
    struct Case
    {
        std::size_t index;
        int expected;
    };
    // Sorted as text the keys run "a", "usb:10:1:1", "usb:9:1:1", because '1' comes before '9'.
    // The numbers count from 1 and don't depend on the place in the list.
    for (const auto &c : {Case{2, 1}, Case{1, 2}, Case{0, 3}})
        EXPECT_EQ(data.defaultNameIndex(data.devices[c.index]), c.expected) << c.index;
    EXPECT_EQ(deviceDisplayName(data, data.devices[1], "Remote control "), "Remote control 2");
    data.devices[1].customName = "Bank";
    EXPECT_EQ(deviceDisplayName(data, data.devices[1], "Remote control "), "Bank");
}

TEST(BoxInputDataTest, AdoptionNeedsExactlyOneOfflineTwinOfTheModel)
{
    BoxInputData data;
    // Both keys share "usb:1:2" and differ only in the port. The online device is known by its
    // topology, so a new port can make it look like a new remote, and the offline one is its
    // candidate.
    data.devices = {device("usb:1:2:port-b", true, "topology"), device("usb:1:2:port-a")};
    EXPECT_EQ(data.adoptionCandidateFor(data.devices[0]), &data.devices[1]);
    EXPECT_EQ(data.adoptionCandidateFor(data.devices[1]), nullptr) << "offline";
    data.devices.push_back(device("usb:1:2:port-c"));
    EXPECT_EQ(data.adoptionCandidateFor(data.devices[0]), nullptr) << "two twins";
    data.devices = {device("usb:1:2:port-b", true), device("usb:1:2:port-a")};
    EXPECT_EQ(data.adoptionCandidateFor(data.devices[0]), nullptr) << "not by topology";
    // These keys have no port part. Cutting off their last part would leave "usb:1" for both and
    // turn two different models into twins.
    data.devices = {device("usb:1:2", true, "topology"), device("usb:1:3")};
    EXPECT_EQ(data.adoptionCandidateFor(data.devices[0]), nullptr) << "no model text";
}

TEST(BoxInputDataTest, ScopesNameTheirTeams)
{
    BoxInputData data;
    data.scopes.orgs = {{"o1", "Club"}, {"o2", "Empty"}};
    data.scopes.entities = {{"t1", "U17", "o1"}, {"t2", "U19", "o1"}, {"t3", "Else", "o3"}};
    // The organisation o3 of this team is not in the list, yet an entity scope names its team
    // directly and needs no organisation.
    EXPECT_EQ(data.entityIdsForScope("entity:t3"), std::set<std::string>{"t3"});
    EXPECT_EQ(data.entityIdsForScope("org:o1"), (std::set<std::string>{"t1", "t2"}));
    // An organisation without teams gives nullopt and not an empty set, so callers see "no
    // restriction to teams" in the same form as for a text without a known prefix.
    EXPECT_EQ(data.entityIdsForScope("org:o2"), std::nullopt);
    EXPECT_EQ(data.entityIdsForScope("t1"), std::nullopt);
}

TEST(BoxInputDataTest, InitialScopeTable)
{
    // Gives a device with one button and a single binding in the given scope, the least that can
    // influence the choice.
    const auto bound = [](std::string scope) {
        RecorderInputDevice d = device("usb:1:2:3", true);
        RecorderInputButton button;
        button.buttonKey = "b";
        RecorderInputBinding binding;
        binding.gesture = "single";
        binding.actionId = "goal";
        binding.scope = std::move(scope);
        button.bindings = {binding};
        d.buttons = {button};
        return d;
    };
    RecorderInputScopes scopes;
    scopes.orgs = {{"o1", "Club"}};
    scopes.entities = {{"t1", "U17", "o1"}, {"t2", "U19", "o1"}};
    struct Case
    {
        const char *what;
        RecorderInputScopes scopes;
        std::optional<RecorderInputActiveScope> active;
        RecorderInputDevice device;
        std::optional<std::string> expected;
    };
    // The rows follow the order of preference: the active scope if it is known, then the scope of
    // a binding, then the first team, then the first organisation. The second row binds t2 so that
    // the result differs from the fallback to t1. In the last row the binding's scope is not among
    // the listed ones, so it isn't offered.
    const Case cases[] = {
        {"active known", scopes, RecorderInputActiveScope{"entity:t2", "live"}, bound("org:o1"),
         "entity:t2"},
        {"active unknown falls to the bound team", scopes,
         RecorderInputActiveScope{"entity:gone", "live"}, bound("entity:t2"), "entity:t2"},
        {"bound organisation", scopes, std::nullopt, bound("org:o1"), "org:o1"},
        {"no bindings: first team", scopes, std::nullopt, device("k"), "entity:t1"},
        {"no teams: first organisation", RecorderInputScopes{{{"o1", "Club"}}, {}}, std::nullopt,
         device("k"), "org:o1"},
        {"no scope at all", RecorderInputScopes{}, std::nullopt, bound("org:o1"), std::nullopt},
    };
    for (const auto &c : cases) {
        BoxInputData data;
        data.scopes = c.scopes;
        data.activeScope = c.active;
        data.devices = {c.device};
        EXPECT_EQ(initialInputScopeFor(data, data.devices[0]), c.expected) << c.what;
    }
}

TEST(BoxInputParamsTest, SavingKeepsOnlyTheScopedTeamsWithASelectionInTheirOrder)
{
    RecorderInputAction action;
    action.id = "mark_scene";
    RecorderInputActionParam tags;
    tags.key = "tags";
    tags.entities = std::vector<RecorderInputActionEntityOptions>{
        {"t1", "U17", std::nullopt, {"a", "b"}, {}},
        {"t2", "U19", std::nullopt, {"a", "b"}, {}},
        {"t3", "Damen", std::nullopt, {"a", "b"}, {}}};
    // This parameter has team options as well, but its value below is a plain list, which is
    // passed on as it is.
    RecorderInputActionParam listed = tags;
    listed.key = "players";
    RecorderInputActionParam plain;
    plain.key = "mode";
    action.params = {tags, listed, plain};
    // The entry for tags mixes the cases: t3 stands before t1, t2 has no selection, "gone" is not
    // among the options, and t1 holds the number 7, which comes out as the text "7".
    const auto values = nlohmann::ordered_json::parse(R"({
        "tags": {"t3": ["b"], "t2": [], "t1": ["a", 7], "gone": ["a"]},
        "players": ["a"], "mode": {"t1": []}, "pre_roll_s": 10})");
    struct Case
    {
        const char *what;
        std::optional<std::set<std::string>> scope;
        const char *tags;
    };
    // For the scope of t1 and t2 only t1 remains, since t2 is empty. Scope {"x"} matches no team,
    // and keeping nothing would lose the selections, so it acts like no scope: t1 and then t3, in
    // the order of the options.
    const Case cases[] = {
        {"the scope's teams", std::set<std::string>{"t1", "t2"}, R"({"t1": ["a", "7"]})"},
        {"no scope teams: every team", std::nullopt, R"({"t1": ["a", "7"], "t3": ["b"]})"},
        {"none of them in scope: every team", std::set<std::string>{"x"},
         R"({"t1": ["a", "7"], "t3": ["b"]})"},
        {"one team", std::set<std::string>{"t3"}, R"({"t3": ["b"]})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Only tags is replaced, and it keeps its place among the keys. The comparison thus also
        // covers pre_roll_s, which is no parameter of the action, and the empty t1 entry under
        // mode.
        auto expected = values;
        expected["tags"] = nlohmann::ordered_json::parse(c.tags);
        EXPECT_EQ(sanitizedParamValues(action, values, c.scope), expected)
            << "teams in the options' order; lists, plain values and maps of a parameter "
               "without team options pass unchanged";
    }
    // A value that is not an object has no parameters to keep and becomes an empty object.
    EXPECT_EQ(sanitizedParamValues(action, nlohmann::ordered_json::array(), std::nullopt),
              nlohmann::ordered_json::object());
}

} // namespace
