/*
 * Checks the client's calls for input devices, their buttons and the actions bound to them, both
 * as parsers run on JSON directly and as requests to a fake box. Reading has two levels of
 * strictness: loose keys fall back to a default or drop one entry, strict keys of the wrong type
 * void the whole answer. Writes are checked by the body the box recorded and by the result, which
 * has a success flag and an optional code. Every call is given the box address and the admin
 * token.
 */
#include "data/services/remote/box/recorder_input_parsing.h"
#include "data/services/remote/box/recorder_local_api_http.h"

#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// The client has default options, which is enough because each call names its box.
class RecorderLocalApiInputTest : public testing::Test
{
protected:
    // Keeps the newest match for the path, whatever its method. Where two calls share a path, read
    // it right after the call in question.
    const RecordedRequest *last(const std::string &path)
    {
        const RecordedRequest *found = nullptr;
        for (const auto &request : m_box.peer().requests())
            if (request.path() == path)
                found = &request;
        return found;
    }
    // Gives a null JSON value when nothing was sent, so a comparison with an expected object fails
    // without dereferencing null.
    Json lastBody(const std::string &path)
    {
        const auto *request = last(path);
        return request ? Json::parse(request->body.toStdString()) : Json();
    }

    FakeBox m_box;
    RecorderLocalApiHttp m_api;
    const std::string m_token = "admin-token";
};

// An entry needs an id, a name, a vid and a pid. One that lacks a part is skipped and does not
// spoil the others.
TEST_F(RecorderLocalApiInputTest, ProfilesSkipIncompleteEntriesAndSendTheAdminToken)
{
    m_box.peer().scriptJson("/api/admin/input/profiles", 200, R"({"profiles": [
        {"profile_id": "p1", "name": "Clicker", "vid": "046d", "pid": "c52b"},
        {"profile_id": "p2", "name": "No pid", "vid": "046d"},
        {"profile_id": "", "name": "Empty id", "vid": "1", "pid": "2"},
        "not an object",
        {"profile_id": "p3", "name": "Pad", "vid": "1209", "pid": "0001"}]})");
    const auto profiles = runTask(m_api.fetchInputProfiles(m_token, m_box.baseUrl()), 5s);
    ASSERT_TRUE(profiles);
    // Of the five entries, p2 has no pid, one has an empty id and one is no object. That leaves p1
    // and p3, in their original order.
    ASSERT_EQ(profiles->size(), 2u);
    EXPECT_EQ((*profiles)[0], (RecorderInputProfile{"p1", "Clicker", "046d", "c52b"}));
    EXPECT_EQ((*profiles)[1].profileId, "p3");
    EXPECT_EQ(last("/api/admin/input/profiles")->headers.at("authorization"), "Bearer admin-token");

    // An answer without the list is an empty list; a failing box gives none.
    m_box.peer().scriptJson("/api/admin/input/profiles", 200, "{}");
    EXPECT_EQ(runTask(m_api.fetchInputProfiles(m_token, m_box.baseUrl()), 5s),
              std::vector<RecorderInputProfile>{});
    m_box.peer().scriptJson("/api/admin/input/profiles", 500, "");
    EXPECT_FALSE(runTask(m_api.fetchInputProfiles(m_token, m_box.baseUrl()), 5s));
}

// One answer mixes valid, loose and broken values to show what each costs. The strict keys are
// tried afterwards, one for each answer.
TEST_F(RecorderLocalApiInputTest, ActionsReadLabelsParametersAndStrictKeys)
{
    const auto actions = parseRecorderInputActions(Json::parse(R"({"actions": [
        {"id": "goal", "labels": {"de": "Tor", "en": "Goal", "fr": 3}, "group": 7,
         "params": [{"key": "tag", "values": [1, 2], "value_labels": {"1": "Eins"},
                     "multi": true, "required": 1, "default": ["1"]},
                    {"key": "pre_roll_s", "type": "int", "min": 0, "max": 10, "default": 5},
                    {"key": ""},
                    {"key": "tags", "entities": [{"id": "t1", "org_name": "", "values": ["a"]},
                                                 {"name": "no id"}]}]},
        {"id": "bare"},
        {"labels": {"en": "no id"}}]})"));
    ASSERT_TRUE(actions);
    // The action without an id is dropped. "bare" stays, because an id alone is enough.
    ASSERT_EQ(actions->size(), 2u);
    const auto &goal = (*actions)[0];
    // The "fr" label is a number and is left out. The group of 7 does no harm either.
    EXPECT_EQ(goal.labels.size(), 2u);
    // A language without a label falls back to English. Without any labels, as for "bare", the id
    // itself is shown.
    EXPECT_EQ(goal.label("fr"), "Goal");
    EXPECT_EQ(goal.label("de"), "Tor");
    EXPECT_EQ((*actions)[1].label("de"), "bare");
    // The parameter with an empty key is skipped, so later ones move up: "tags" is fourth in the
    // JSON but has index 2 here.
    ASSERT_EQ(goal.params.size(), 3u);
    const auto &tag = goal.params[0];
    // The answer names no type for this parameter, and "string" is the default.
    EXPECT_EQ(tag.type, "string");
    // Only a real boolean counts, so the 1 sent for "required" reads as false.
    EXPECT_FALSE(tag.required);
    EXPECT_TRUE(tag.multi);
    // Numbers in the list become text, so 1 turns into "1" and matches the key "1" in
    // value_labels.
    EXPECT_EQ(tag.values, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(tag.labelForValue("1"), "Eins");
    // A value without a label is shown as it is.
    EXPECT_EQ(tag.labelForValue("3"), "3");
    EXPECT_EQ(goal.params[1].min, 0.0);
    EXPECT_EQ(goal.params[1].max, 10.0);
    // The default stays JSON and keeps its type, so 5 remains a number and a list such as ["1"]
    // remains a list.
    EXPECT_EQ(goal.params[1].defaultValue, Json(5));
    ASSERT_TRUE(goal.params[2].entities);
    ASSERT_EQ(goal.params[2].entities->size(), 1u);
    // An entity without a name takes its id, and an empty org_name counts as none. The second
    // entity has no id and is dropped.
    EXPECT_EQ((*goal.params[2].entities)[0].name, "t1");
    EXPECT_FALSE((*goal.params[2].entities)[0].orgName);

    // A strict key of the wrong type spoils the whole answer.
    for (const char *answer :
         {R"({"actions": [{"id": "a", "label_key": 3}]})",
          R"({"actions": [{"id": "a", "confirm_hint": true}]})",
          R"({"actions": [{"id": "a", "params": [{"key": "k", "min": "0"}]}]})",
          R"({"actions": [{"id": "a", "params": [{"key": "k", "options_source": 1}]}]})"})
        EXPECT_FALSE(parseRecorderInputActions(Json::parse(answer))) << answer;
}

// Reads one device with deliberately uneven fields through the client, then gives the parser
// answers that must be refused as a whole.
TEST_F(RecorderLocalApiInputTest, DevicesReadBindingsScopesAndTheActiveScope)
{
    m_box.peer().scriptJson("/api/admin/input/devices", 200, R"({
        "devices": [{"device_key": "usb:046d:c52b:1", "custom_name": "", "online": 1,
                     "instance_kind": "topology",
                     "buttons": [{"button_key": "b1", "supports_hold": false, "pulse_ms": "x",
                                  "bindings": [{"gesture": "single", "action_id": "goal",
                                                "scope": "org:o1"},
                                               {"gesture": "double", "action_id": "a",
                                                "enabled": 0, "params": [1]},
                                               {"gesture": "hold", "action_id": "a",
                                                "enabled": false, "scope": 5},
                                               {"action_id": "missing gesture"}]}]},
                    {"name": "no key"}],
        "scopes": {"orgs": [{"id": "x", "name": "Club"}],
                   "entities": [{"id": "x", "org_id": "x"}, {"id": ""}]},
        "active_scope": {"scope": "entity:x", "name": "U17"}})");
    const auto snapshot = runTask(m_api.fetchInputDevices(m_token, m_box.baseUrl()), 5s);
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->devices.size(), 1u);
    const auto &device = snapshot->devices[0];
    // The device sends no name, so its key is shown instead. An empty custom_name counts as not
    // set.
    EXPECT_EQ(device.name, "usb:046d:c52b:1");
    EXPECT_FALSE(device.customName);
    // The 1 sent for "online" is no boolean and reads as false. For a binding's "enabled" the
    // default is the other way round.
    EXPECT_FALSE(device.online);
    EXPECT_TRUE(device.identifiedByTopology());
    const auto &bindings = device.buttons.at(0).bindings;
    // The fourth binding has no gesture and is dropped. The wrong pulse_ms, a text, costs neither
    // the button nor the answer.
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_TRUE(bindings[0].enabled);
    EXPECT_TRUE(bindings[1].enabled) << "only the boolean false disables";
    // Parameters that are no object are replaced by an empty one, so code that reads them by key
    // can rely on an object.
    EXPECT_EQ(bindings[1].params, Json::object());
    EXPECT_FALSE(bindings[2].enabled);
    // A scope of the wrong type becomes an empty text, and the binding itself is kept.
    EXPECT_EQ(bindings[2].scope, "");
    // Comparing addresses shows that the lookup returns the stored binding and not a copy. Gesture
    // and scope must both match: "entity:o1" finds nothing although the id is the same.
    EXPECT_EQ(device.buttons[0].bindingFor("single", "org:o1"), &bindings[0]);
    EXPECT_EQ(device.buttons[0].bindingFor("single", "entity:o1"), nullptr);
    // The active scope lacks its source.
    EXPECT_FALSE(snapshot->activeScope);
    // An organisation and a team of one id are told apart by their prefix.
    EXPECT_EQ(snapshot->scopes.nameFor("org:x"), "Club");
    // This entity has no name, so its id is used. "entity:y" is not listed and gives no name at
    // all.
    EXPECT_EQ(snapshot->scopes.nameFor("entity:x"), "x");
    EXPECT_FALSE(snapshot->scopes.nameFor("entity:y"));
    EXPECT_EQ(snapshot->scopes.entities.size(), 1u);

    for (const char *answer : {R"({"devices": [{"device_key": "k", "profile_id": 3}]})",
                               R"({"devices": [{"device_key": "k", "buttons":
                                     [{"button_key": "b", "supports_hold": "yes"}]}]})",
                               R"({"scopes": {"entities": [{"id": "e", "org_id": 1}]}})",
                               R"({"active_scope": {"scope": "org:o", "source": "live",
                                                    "name": 2}})"})
        EXPECT_FALSE(parseRecorderInputDevices(Json::parse(answer))) << answer;
    // An empty body reads as an empty object.
    m_box.peer().scriptJson("/api/admin/input/devices", 200, "");
    const auto empty = runTask(m_api.fetchInputDevices(m_token, m_box.baseUrl()), 5s);
    // An empty answer is still a successful read, here with no devices and no scopes. Callers must
    // not treat it like a failure.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->devices.empty());
    EXPECT_TRUE(empty->scopes.isEmpty());
}

// A device key is split at its colons, and the profile's vid and pid are compared with the two
// parts after "usb".
TEST_F(RecorderLocalApiInputTest, ProfileSupportComparesTheModelPartsOfTheDeviceKey)
{
    const RecorderInputProfile profile{"p", "Clicker", "046d", "c52b"};
    // Sets only the key, which is all the comparison is shown to need.
    const auto device = [](std::string key) {
        RecorderInputDevice d;
        d.deviceKey = std::move(key);
        return d;
    };
    EXPECT_TRUE(profile.supports(device("usb:046d:c52b")));
    // Further parts name the single device and are ignored, so one profile fits every unit of the
    // same model.
    EXPECT_TRUE(profile.supports(device("usb:046d:c52b:port-1")));
    // Without the second model part there is nothing to compare with the pid, so the profile does
    // not fit.
    EXPECT_FALSE(profile.supports(device("usb:046d")));
    // The comparison is case sensitive: "046D" does not match "046d".
    EXPECT_FALSE(profile.supports(device("usb:046D:c52b")));
}

// An event needs a numeric cursor and a button key. A broken entry must not count, or the caller
// could move its cursor past it.
TEST_F(RecorderLocalApiInputTest, LearnEventsMoveOnlyWithValidEntries)
{
    m_box.peer().scriptJson("/api/admin/input/learn/events", 200, R"({"enabled": true, "events": [
        {"cursor": 4.9, "device_key": "d1", "button_key": "b"},
        {"cursor": 5, "button_key": "b", "gesture": "single"},
        {"cursor": 6, "device_key": "d3"},
        {"cursor": "7", "device_key": "d4", "button_key": "b"}]})");
    const auto events = runTask(m_api.fetchInputLearnEvents(m_token, m_box.baseUrl(), 3), 5s);
    ASSERT_TRUE(events);
    EXPECT_TRUE(events->enabled);
    // The cursor 4.9 is cut to 4. The event with cursor 5 has no device key and stays with an
    // empty one. Cursor 6 lacks a button key and "7" is a text, so both are dropped.
    EXPECT_EQ(events->events, (std::vector<RecorderInputLearnEvent>{{4, "d1"}, {5, ""}}));
    // The last cursor the caller has seen goes out as "since". It is compared on the target,
    // because the path alone leaves out the query.
    EXPECT_EQ(last("/api/admin/input/learn/events")->target,
              "/api/admin/input/learn/events?since=3");

    // The text "true" does not switch learning on, and the answer itself stays valid.
    EXPECT_FALSE(parseRecorderInputLearnEvents(Json::parse(R"({"enabled": "true"})"))->enabled);
    // supports_hold is a strict key here as well, so a 1 voids the whole answer and not just this
    // event.
    EXPECT_FALSE(parseRecorderInputLearnEvents(
        Json::parse(R"({"events": [{"cursor": 1, "button_key": "b", "supports_hold": 1}]})")));
    // An empty body reads as learning off with no events, which is the default value.
    m_box.peer().scriptJson("/api/admin/input/learn/events", 200, "");
    EXPECT_EQ(runTask(m_api.fetchInputLearnEvents(m_token, m_box.baseUrl(), 0), 5s),
              RecorderInputLearnEvents{});
}

// A 200 alone does not mean that the profile was applied. The box has to confirm it with "synced"
// as a real boolean.
TEST_F(RecorderLocalApiInputTest, DeviceProfileNeedsTheSyncConfirmation)
{
    struct Case
    {
        int status;
        const char *body;
        RecorderInputWriteResult expected;
    };
    // {} and the text "true" both end as "profile_sync_failed" in spite of their 200. The 409
    // passes on its code, and the 500 without a body fails with no code.
    const Case cases[] = {
        {200, R"({"synced": true})", {std::nullopt, true}},
        {200, "{}", {"profile_sync_failed", false}},
        {200, R"({"synced": "true"})", {"profile_sync_failed", false}},
        {409, R"({"error": "device_busy"})", {"device_busy", false}},
        {500, "", {std::nullopt, false}},
    };
    for (const auto &c : cases) {
        m_box.peer().scriptJson("/api/admin/input/devices/profile", c.status, c.body);
        EXPECT_EQ(
            runTask(m_api.setInputDeviceProfile(m_token, m_box.baseUrl(), "usb:1:2", "p1"), 5s),
            c.expected)
            << c.status << " " << c.body;
    }
    // All cases send the same values, so the request of the last one stands for them all.
    const auto *sent = last("/api/admin/input/devices/profile");
    EXPECT_EQ(sent->method, "PUT");
    EXPECT_EQ(Json::parse(sent->body.toStdString()),
              Json::parse(R"({"device_key": "usb:1:2", "profile_id": "p1"})"));
}

// Uses the emulated input API, which keeps state, so the order counts: the device is named, bound
// and unbound before it is forgotten.
TEST_F(RecorderLocalApiInputTest, WritesSendTheirBodiesAndPassRefusalCodesOn)
{
    FakeBox::InputState state;
    // "goal" is the only action the box knows, so binding any other one must be refused.
    state.actions = Json::parse(R"([{"id": "goal"}])");
    state.devices = Json::array({FakeBox::inputDevice("usb:1:2:3", "Clicker", false, 1)});
    // The state is moved into the box and has to be complete by now; later changes to the local
    // value would have no effect.
    m_box.emulateInputApi(std::move(state));
    const auto base = m_box.baseUrl();

    EXPECT_TRUE(runTask(m_api.setInputDeviceName(m_token, base, "usb:1:2:3", "Bank"), 5s).ok);
    EXPECT_EQ(lastBody("/api/admin/input/devices/name"),
              Json::parse(R"({"device_key": "usb:1:2:3", "name": "Bank"})"));

    const auto params = Json::parse(R"({"title": "Tor"})");
    // The button key holds slashes and colons. It travels in the body, so it needs no encoding for
    // a path.
    EXPECT_TRUE(runTask(m_api.putInputBinding(m_token, base, "usb:1:2:3/btn/1", "single", "org:o1",
                                              "goal", params),
                        5s)
                    .ok);
    EXPECT_EQ(lastBody("/api/admin/input/bindings"),
              Json::parse(R"({"button_key": "usb:1:2:3/btn/1", "gesture": "single",
                              "scope": "org:o1", "action_id": "goal",
                              "params": {"title": "Tor"}})"));
    // The box refuses the action "unknown" and its code is passed on unchanged. The button,
    // gesture and scope are those just accepted, so the action is the only cause.
    EXPECT_EQ(runTask(m_api.putInputBinding(m_token, base, "usb:1:2:3/btn/1", "single", "org:o1",
                                            "unknown", Json::object()),
                      5s),
              (RecorderInputWriteResult{"unknown_action", false}));

    // DELETE carries its JSON body.
    EXPECT_TRUE(runTask(
        m_api.deleteInputBinding(m_token, base, "usb:1:2:3/btn/1", "single", "org:o1"), 5s));
    // Binding and unbinding share this path, so the method is checked as well. The body names only
    // the button, gesture and scope, as these identify a binding.
    const auto *removal = last("/api/admin/input/bindings");
    EXPECT_EQ(removal->method, "DELETE");
    EXPECT_EQ(Json::parse(removal->body.toStdString()),
              Json::parse(R"({"button_key": "usb:1:2:3/btn/1", "gesture": "single",
                              "scope": "org:o1"})"));

    // Learning is switched on with a time limit in the body. Switching it off sends no limit, as
    // the second body shows.
    EXPECT_TRUE(runTask(m_api.setInputLearnMode(m_token, base, true), 5s));
    EXPECT_EQ(lastBody("/api/admin/input/learn"),
              Json::parse(R"({"enabled": true, "ttl_s": 120})"));
    EXPECT_TRUE(runTask(m_api.setInputLearnMode(m_token, base, false), 5s));
    EXPECT_EQ(lastBody("/api/admin/input/learn"), Json::parse(R"({"enabled": false})"));

    // Comes after the calls that use this device, since the box no longer has it afterwards.
    EXPECT_TRUE(runTask(m_api.forgetInputDevice(m_token, base, "usb:1:2:3"), 5s).ok);
    EXPECT_EQ(last("/api/admin/input/devices")->method, "DELETE");
    EXPECT_EQ(lastBody("/api/admin/input/devices"), Json::parse(R"({"device_key": "usb:1:2:3"})"));
    // Neither "a" nor "b" is in the box's state, so it answers "unknown_device". The body is still
    // checked: the first key is the target, the second the source whose settings are taken over.
    EXPECT_EQ(runTask(m_api.adoptInputDevice(m_token, base, "a", "b"), 5s),
              (RecorderInputWriteResult{"unknown_device", false}));
    EXPECT_EQ(lastBody("/api/admin/input/devices/adopt"),
              Json::parse(R"({"device_key": "a", "source_device_key": "b"})"));
}

// Failures come back as empty or default results and not as exceptions, so callers need no handler
// of their own.
TEST_F(RecorderLocalApiInputTest, AnUnreachableBoxFailsEveryCallQuietly)
{
    const std::string closed = "http://127.0.0.1:9";
    // These calls get 15s where the others get 5s, because a failing connection may take longer
    // than an answer.
    EXPECT_FALSE(runTask(m_api.fetchInputActions(m_token, closed), 15s));
    // The default result is not ok and has no code. The network calls of this client report
    // "network_error" in the same situation.
    EXPECT_EQ(runTask(m_api.forgetInputDevice(m_token, closed, "k"), 15s),
              RecorderInputWriteResult{});
    EXPECT_FALSE(runTask(m_api.deleteInputBinding(m_token, closed, "b", "single", "org:o"), 15s));
    // Not a box address: nothing is sent.
    EXPECT_EQ(runTask(m_api.setInputDeviceName(m_token, "ftp://example", "k", "n"), 5s),
              RecorderInputWriteResult{});
}

} // namespace
