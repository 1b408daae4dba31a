/*
 * Checks how a shared session's events become chips on a video and how the state of its share link
 * is reported. Most tests call importedEventStripContent() directly with a session, an optional
 * scene and English texts. The last one drives the strip object itself: sessions arrive through
 * the fake inbox, the scene and player are set from outside, and seeking by chip index ends in the
 * player's log.
 */
#include "app/features/scene_container/view/imported_session_event_strip.h"

#include "app/shared/l10n/app_localizations.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/fakes/fake_inbox_repo.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// A fixed instant, so results do not depend on when the tests run; the other times are given
// relative to it.
const auto kickOff = sys_days{year{2024} / 5 / 1} + 15h;

ImportedSessionEvent event(std::string type, system_clock::time_point at,
                           std::optional<std::string> party = std::nullopt)
{
    return ImportedSessionEvent{std::move(type), at, std::nullopt, std::move(party)};
}

/// A shared derby: one 90-minute video that starts at kick-off, the home side named under its
/// team id, the away side without a name.
ImportedSession derby()
{
    ImportedSession session;
    session.sessionName = "Derby";
    session.shareToken = "tok_1";
    session.homeEntityId = "team_home";
    session.homeEntityName = "FC Nord";
    session.awayEntityName = std::nullopt;
    ImportedSessionVideo video;
    video.id = "video_1";
    video.startedAt = kickOff;
    video.durationSeconds = 90 * 60;
    session.videos.push_back(video);
    return session;
}

ContainerScene sceneOf(ContainerSceneVideoSource source)
{
    ContainerScene scene;
    scene.id = "video_1";
    scene.videoSource = std::move(source);
    return scene;
}

// Falls back to the default texts when loading fails, so the test is marked as failed but the
// pointer its callers dereference is still usable.
std::unique_ptr<AppLocalizations> stripEnglish()
{
    auto loaded = loadAppLocalizations("en");
    EXPECT_TRUE(loaded.ok());
    return loaded.ok() ? std::move(loaded).value() : defaultAppLocalizations();
}

} // namespace

TEST(ImportedSessionEventStrip, TheLinkStateFollowsTheShareAndNeedsItsToken)
{
    const auto l10n = stripEnglish();
    struct Case
    {
        const char *name;
        ImportedShareStatus status;
        bool token;
        // Empty means that the strip has nothing to say about the link.
        std::optional<ImportedShareStatus> linkState;
    };
    const Case cases[] = {
        {"an active share says nothing", ImportedShareStatus::Active, true, std::nullopt},
        {"revoked", ImportedShareStatus::Revoked, true, ImportedShareStatus::Revoked},
        {"expired", ImportedShareStatus::Expired, true, ImportedShareStatus::Expired},
        {"claimed", ImportedShareStatus::Claimed, true, ImportedShareStatus::Claimed},
        {"terminal", ImportedShareStatus::TerminalFailed, true,
         ImportedShareStatus::TerminalFailed},
        {"no token: no share to tell of", ImportedShareStatus::Revoked, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto session = derby();
        session.shareStatus = c.status;
        if (!c.token)
            session.shareToken.reset();
        // Without a scene there can be no chips, so shown() depends on the link state alone here.
        const auto content = importedEventStripContent(session, nullptr, *l10n);
        EXPECT_EQ(content.linkState, c.linkState);
        EXPECT_EQ(content.shown(), c.linkState.has_value());
    }
    EXPECT_FALSE(importedEventStripContent(std::nullopt, nullptr, *l10n).shown());
}

TEST(ImportedSessionEventStrip, ChipsMapTheEventsInsideTheSelectedVideoInOrder)
{
    const auto l10n = stripEnglish();
    auto session = derby();
    // Deliberately out of order: chips are sorted by time, so the goal listed first comes third.
    // Of the six events two lie outside the video, which leaves four chips. The home side is
    // recognised both by its team id and by the plain key "home".
    session.events = {
        event("GOAL", kickOff + 75min + 3s, "team_home"),
        event("PERIOD_START", kickOff),
        event("SHOT", kickOff - 1s, "home"),           // before the video: no chip
        event("PERIOD_END", kickOff + 90min),          // exactly at the known end: kept
        event("CARD", kickOff + 90min + 1s, "away"),   // past the known end: no chip
        event("SHOT", kickOff + 4min + 500ms, "home"), // by the "home" key
    };
    const auto scene = sceneOf(InSessionVideoSource{"s1", "video_1"});
    const auto content = importedEventStripContent(session, &scene, *l10n);
    // The label drops fractions of a second while the offset used for seeking keeps them: 4 min
    // 500 ms reads 4:00. Minutes run on past the hour, as in 75:03. The flag is true for the start
    // and end of a period, which name no team.
    const std::vector<ImportedEventChip> expected{
        {"0:00 · Period start", true, 0ms},
        {"4:00 · Shot · FC Nord", false, 4min + 500ms},
        {"75:03 · Goal · FC Nord", false, 75min + 3s},
        {"90:00 · Period end", true, 90min},
    };
    EXPECT_EQ(content.chips, expected);

    // A video placed at half speed on the session clock: offsets are halved, and without a
    // known length nothing is cut at the end.
    session.videos.front().timelineScale = 2.0;
    session.videos.front().durationSeconds.reset();
    // At scale 2 the offsets are (10 min + 1 ms) / 2 = 5 min + 0.5 ms and 200 / 2 = 100 min. The
    // second is beyond the former 90 minutes and is kept because the length is now unknown.
    session.events = {event("GOAL", kickOff + 10min + 1ms), event("CARD", kickOff + 200min)};
    const auto scaled = importedEventStripContent(session, &scene, *l10n);
    ASSERT_EQ(scaled.chips.size(), 2u);
    EXPECT_EQ(scaled.chips[0].offset, 5min + 1ms) << "0.5 ms rounds away from zero";
    EXPECT_EQ(scaled.chips[1].label, "100:00 · Card");

    // A scale no peer should send counts as 1 instead of dividing by zero.
    session.videos.front().timelineScale = 0.0;
    EXPECT_EQ(importedEventStripContent(session, &scene, *l10n).chips[0].offset, 10min + 1ms);
}

TEST(ImportedSessionEventStrip, ChipsNeedASceneOfOneOfTheSessionsOwnVideos)
{
    const auto l10n = stripEnglish();
    auto session = derby();
    session.events = {event("GOAL", kickOff + 1min)};
    // One scene plays an external stream and the other names a video the session does not contain,
    // so neither gives the events a place on a timeline.
    const auto external = sceneOf(ExternalHlsVideoSource{"https://cdn.example/v.m3u8"});
    const auto otherVideo = sceneOf(InSessionVideoSource{"s1", "video_2"});
    // The cast gives the list one element type; a bare nullptr next to the two addresses would not
    // compile.
    for (const auto *scene : {static_cast<const ContainerScene *>(nullptr), &external, &otherVideo})
        EXPECT_FALSE(importedEventStripContent(session, scene, *l10n).shown());
}

TEST(ImportedSessionEventStrip, FollowsTheInboxAndSeeksThePlayerItDrives)
{
    FakeInboxRepo inbox;
    ImportedSessionEventStrip strip(inbox.watchImportedSession("share_1"));
    EXPECT_FALSE(strip.shown());
    auto session = derby();
    // Stored with the goal first, but sorted by time it becomes chip 1 and the period start chip
    // 0; the row check and the seeks below rely on that.
    session.events = {event("GOAL", kickOff + 2min), event("PERIOD_START", kickOff)};
    inbox.putImportedSession("share_1", session);
    EXPECT_FALSE(strip.shown()) << "no scene selected yet";

    int changes = 0;
    // Connected after the session has arrived, so the count covers the scene selection alone,
    // which must signal exactly once.
    QObject::connect(&strip, &ImportedSessionEventStrip::changed, [&] { ++changes; });
    strip.setSelectedScene(sceneOf(InSessionVideoSource{"s1", "video_1"}));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(strip.chips()->count(), 2);
    EXPECT_TRUE(strip.chips()->rows()[0].toMap()["boundary"].toBool());

    PlayerLog log;
    FakePlayer player(log);
    strip.seek(1); // no player yet: nothing to seek
    strip.setPlayer(&player);
    strip.seek(1);
    strip.seek(2);  // out of range
    strip.seek(-1); // out of range
    // A single entry shows that the seek made before a player was set is dropped, not replayed
    // later, and that both bad indices are ignored.
    EXPECT_EQ(log.seeks, std::vector<milliseconds>{2min});

    session.shareStatus = ImportedShareStatus::Claimed;
    // Storing under the same key reaches the strip through its stream, with no need to set the
    // scene or player again.
    inbox.putImportedSession("share_1", session);
    EXPECT_EQ(strip.linkState(), LinkState::LinkClaimed);
    inbox.removeImportedSession("share_1");
    // The scene is still selected, but without a session the strip has nothing left to show.
    EXPECT_FALSE(strip.shown());
}
