/*
 * Checks how JSON from the recorder box turns into typed values, and which input is refused. Each
 * test takes the sample camera or recording, changes a key or two, and decodes it into a wire
 * struct; some then convert that struct into the domain type with toBoxCamera, toBoxRecording or
 * toBoxInfo. The stored form of a recording is a separate JSON path, run in both directions.
 * Because the samples are built afresh on each call, a change made in one case cannot leak into
 * the next.
 */
#include "data/repositories/box/box_wire_models.h"

#include "core/time/iso_time.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// A camera that decodes as it stands, so a failure after one changed key can be put down to that
// key. The two stream URLs differ on purpose: the first has an empty user and an empty password,
// the second a user with an empty password.
ordered_json camera()
{
    return ordered_json::parse(R"({
        "id": 3, "identifier": "cam-3", "status": "ready", "type": "rtsp", "name": "Tribune",
        "credentials": {"user": "admin", "password": "hunter2"},
        "recording_mode": "manual", "rotation": 90, "recording_intent": true,
        "runtime_state": "recording", "restart_attempts": 0,
        "streams": [{"type": "main", "url": "rtsp://:@10.0.0.9/main"},
                    {"type": "sub", "url": "rtsp://viewer:@10.0.0.9/sub"}],
        "width": 1920, "height": 1080
    })");
}

ordered_json wireRecording()
{
    ordered_json r = ordered_json::parse(R"({
        "id": 41, "uuid": "rec-41", "type": "finished", "start_time": "2024-03-01T10:00:00Z",
        "duration": 12.3456, "width": 1920, "height": 1080, "rotation": 0,
        "data": {"session_id": "s1", "entity_id": "team-a"},
        "url": "http://10.0.0.9/live.m3u8", "url_vod": "http://10.0.0.9/vod.m3u8",
        "thumbnail": "http://10.0.0.9/t.jpg", "latency": 0.25, "video_format": "h264"
    })");
    // The camera is nested as an object, and toBoxRecording later takes cameraId 3 and cameraName
    // "Tribune" from it.
    r["camera"] = camera();
    return r;
}

} // namespace

TEST(BoxWireModels, InfoWithOnlyTheRequiredKeysTakesItsDefaults)
{
    // Braced pairs that begin with a string become a JSON object, and this holds for the single
    // pair further down as well. That one lacks the version and is refused, so both keys are
    // required, while the two numbers fall back to 1 and the last text to empty.
    const auto info = decodeRecorderInfo(ordered_json{{"node_id", "box-1"}, {"version", "2.4"}});
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value(), (RecorderInfo{"box-1", "2.4", 1, 1, ""}));
    EXPECT_EQ(toBoxInfo(info.value()), (BoxInfo{"box-1", "2.4", 1, 1}));
    EXPECT_FALSE(decodeRecorderInfo(ordered_json{{"node_id", "box-1"}}).ok());
}

// Odd values fall into two groups: those that are converted or mapped to an unknown value, and
// those that make the element undecodable. One element of the second kind fails the entire list
// instead of being skipped.
TEST(BoxWireModels, CameraListDecodesTolerantlyAndFailsAsAWholeOnABadElement)
{
    struct Case
    {
        const char *name;
        const char *key;
        ordered_json value;
        bool listDecodes;
    };
    const Case cases[] = {
        {"unknown status is an unknown error", "status", "on-fire", true},
        {"numeric text for an integer", "restart_attempts", "2", true},
        {"real for an integer is rounded", "width", 1919.6, true},
        {"text true for a boolean", "recording_intent", "true", true},
        {"unknown recording mode", "recording_mode", "sometimes", false},
        {"required name missing", "name", nullptr, false},
        {"text for a number", "rotation", "ninety", false},
        {"non-finite number text", "rotation", "nan", false},
        {"streams not a list", "streams", "rtsp://x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = camera();
        // A null value in the table means that the key is removed, not that a JSON null is sent.
        if (c.value.is_null())
            changed.erase(c.key);
        else
            changed[c.key] = c.value;
        // The untouched camera comes first, so a refusal can only stem from the changed one and
        // shows that a good element does not rescue the list.
        const auto list = decodeCameraList(ordered_json::array({camera(), changed}));
        ASSERT_EQ(list.ok(), c.listDecodes);
        if (!list.ok()) {
            EXPECT_EQ(list.failure().kind(), FailureKind::Decoding);
        }
    }
    // The table only tells whether decoding succeeds, so the resulting values are checked here. A
    // width of 1919.6 must give 1920; cutting off the fraction would give 1919.
    auto withOdd = camera();
    withOdd["status"] = "on-fire";
    withOdd["width"] = 1919.6;
    const auto decoded = decodeCameraResource(withOdd);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().status, BoxCameraStatus::UnknownError);
    EXPECT_EQ(decoded.value().width, 1920);
}

TEST(BoxWireModels, RuntimeStatesMapToTheirValuesAndAnyOtherWordIsUnknown)
{
    // Matching is case-sensitive: "restarting" is known, but "Restarting" is not. An unrecognised
    // word, the empty one included, still decodes, unlike an unrecognised recording mode, which is
    // refused.
    const std::pair<const char *, BoxCameraRuntimeState> cases[] = {
        {"idle", BoxCameraRuntimeState::Idle},
        {"restart_failed", BoxCameraRuntimeState::RestartFailed},
        {"restarting", BoxCameraRuntimeState::Restarting},
        {"Restarting", BoxCameraRuntimeState::Unknown},
        {"", BoxCameraRuntimeState::Unknown},
    };
    for (const auto &[word, state] : cases) {
        SCOPED_TRACE(word);
        auto json = camera();
        json["runtime_state"] = word;
        const auto decoded = decodeCameraResource(json);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(toBoxCamera(decoded.value()).runtimeState, state);
    }
}

TEST(BoxWireModels, CameraCredentialsAndEmptyUserInfoNeverReachTheDomainOrTheTextForm)
{
    const auto decoded = decodeCameraResource(camera());
    ASSERT_TRUE(decoded.ok());
    // The decoded struct must really hold the credentials; otherwise the searches at the end would
    // pass simply because there was nothing to leak.
    ASSERT_TRUE(decoded.value().credentials.has_value());
    const auto box = toBoxCamera(decoded.value());
    ASSERT_EQ(box.streams.size(), 2u);
    // The empty ":@" part is removed during conversion, and the rest of the address is unchanged.
    EXPECT_EQ(box.streams[0].url, "rtsp://10.0.0.9/main");
    // A user with an empty password is the box's own choice and stays.
    EXPECT_EQ(box.streams[1].url, "rtsp://viewer:@10.0.0.9/sub");
    const auto text = decoded.value().toString();
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("admin"), std::string::npos);
    // This name occurs only inside the second stream's URL, so the text form must keep the user
    // part of URLs out too, not just the credentials field.
    EXPECT_EQ(text.find("viewer"), std::string::npos);
}

TEST(BoxWireModels, RecordingSecondsBecomeRoundedMillisecondsAndSurviveTheStoredForm)
{
    const auto decoded = decodeRecordingResource(wireRecording());
    ASSERT_TRUE(decoded.ok());
    const auto box = toBoxRecording(decoded.value(), "box-1");
    // Seconds become whole milliseconds: 0.25 gives 250, and 12.3456 is 12345.6 ms, which rounds
    // up to 12346.
    EXPECT_EQ(box.latency, 250ms);
    EXPECT_EQ(box.duration, std::optional(12346ms));
    EXPECT_FALSE(box.uploadExcluded);
    EXPECT_EQ(box.cameraId, 3);
    EXPECT_EQ(box.cameraName, "Tribune");
    EXPECT_EQ(box.sessionId, std::optional<std::string>("s1"));
    // The recording's JSON has no node id; it comes from the second argument of toBoxRecording.
    EXPECT_EQ(box.recorderNodeId, std::optional<std::string>("box-1"));

    const auto stored = boxRecordingToStoredJson(box);
    // Going through dump and parse proves that the stored form survives as text, not merely as an
    // object in memory.
    const auto back = boxRecordingFromStoredJson(ordered_json::parse(stored.dump()));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), box);
}

TEST(BoxWireModels, UnknownRecordingTypesFailTheListAndTheStoredRecord)
{
    auto live = wireRecording();
    live["type"] = "live";
    auto odd = wireRecording();
    odd["type"] = "paused";
    // The live recording passes alone, so the refusal of the pair is due to "paused". An empty
    // array is a valid list with nothing in it, whereas a default-constructed value is JSON null
    // and therefore no list.
    EXPECT_TRUE(decodeRecordingList(ordered_json::array({live})).ok());
    EXPECT_FALSE(decodeRecordingList(ordered_json::array({live, odd})).ok());
    EXPECT_TRUE(decodeRecordingList(ordered_json::array()).ok());
    EXPECT_FALSE(decodeRecordingList(ordered_json()).ok());

    auto stored =
        boxRecordingToStoredJson(toBoxRecording(decodeRecordingResource(live).value(), {}));
    // The type is altered after storing, so the record differs from a readable one in this key
    // alone.
    stored["type"] = "paused";
    EXPECT_FALSE(boxRecordingFromStoredJson(stored).ok());
}

TEST(BoxWireModels, TimesReadIsoTextOrEpochMillisecondsAndStartWithoutSessionSendsNulls)
{
    auto json = wireRecording();
    // 1709287200000 ms is 1709287200 s after the epoch, which is 2024-03-01T10:00:00Z, the same
    // instant as the text it replaces.
    json["start_time"] = 1709287200000;
    const auto decoded = decodeRecordingResource(json);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().startTime, parseIsoTime("2024-03-01T10:00:00Z")->time);
    // An ordered_json keeps keys in insertion order, so the exact text can be compared. Without a
    // session both keys are still written, as null, rather than left out.
    EXPECT_EQ(RecordingData{}.toJson().dump(), R"({"session_id":null,"entity_id":null})");
}
