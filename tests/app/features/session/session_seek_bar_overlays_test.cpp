/*
 * Checks what is laid over a session's seek bar: the icons and the span that itemsFor builds from
 * the page state, and the downloaded ranges that rangesFor picks out of a download progress.
 * loaded() gives both tests the same page with two scenes and one action, and each test changes
 * its own copy (editing, selection, selected video) before asking again. The functions are called
 * directly with plain values, so no window or event loop is involved.
 */
#include "app/features/session/session_seek_bar_overlays.h"

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"

#include <gtest/gtest.h>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// A fixed instant, 54 years of 365 days plus 18 hours after the epoch. The checks use offsets from
// it, so they do not depend on the day they run.
const auto overlayKickOff = Clock::time_point{} + std::chrono::hours{24 * 365 * 54 + 18};

Scene overlayScene(const std::string &uuid, Clock::time_point at, std::vector<Tag> tags = {})
{
    Scene s;
    s.uuid = uuid;
    s.startTime = at;
    s.duration = 4s;
    s.tags = std::move(tags);
    return s;
}

Tag overlayTag(const std::string &name, std::uint32_t color)
{
    Tag t;
    t.uuid = "tag_" + name;
    t.name = name;
    t.category.uuid = "category_" + name;
    t.category.name = name;
    // The colour sits on the category and not on the tag itself, so an icon has to reach through
    // the tag to find it.
    t.category.color = color;
    return t;
}

SessionPageLoaded loaded()
{
    auto session = std::make_shared<Session>();
    SessionAction throwIn;
    throwIn.uuid = "action_1";
    throwIn.eventType = "THROW_IN";
    throwIn.startTime = overlayKickOff + 20s;
    session->events = {
        overlayScene("scene_goal", overlayKickOff + 10s, {overlayTag("Tor", 0xFFE53935)}), throwIn,
        overlayScene("scene_plain", overlayKickOff + 30s)};
    return SessionPageLoaded(SessionPageMode::Media, session, SessionEventFilter{});
}

TEST(SessionSeekBarOverlays, EveryListedEventGetsAnIconAndTheEditedSceneItsSpan)
{
    const auto icons = SessionSeekBarOverlays::itemsFor(loaded(), nullptr, nullptr);
    // Asserted before the loop, because the loop indexes expected by the number of icons; a fourth
    // item would read past the array.
    ASSERT_EQ(icons.size(), 3u);
    struct Expected
    {
        const char *id;
        Clock::time_point time;
        const char *glyph;
        std::uint32_t colour;
    };
    // The list follows the order of the session's events. For the tagged scene 0xFFE53935 becomes
    // 0xB3E53935: the top byte, the alpha, drops from 255 to 179 and the other three stay. An
    // event without a tag gets white with the same alpha.
    const Expected expected[] = {
        {"scene_goal", overlayKickOff + 10s, "bookmark.svg",
         0xB3E53935}, // the tag's colour, see-through
        {"action_1", overlayKickOff + 20s, "watch_later.svg", 0xB3FFFFFF},
        {"scene_plain", overlayKickOff + 30s, "bookmark.svg", 0xB3FFFFFF},
    };
    for (std::size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        const auto *icon = std::get_if<SeekBarOverlayIcon>(&icons[i]);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->id, expected[i].id);
        EXPECT_EQ(icon->time, expected[i].time);
        EXPECT_TRUE(icon->glyph.ends_with(expected[i].glyph)) << icon->glyph;
        EXPECT_EQ(icon->colors, std::vector<std::uint32_t>{expected[i].colour});
        EXPECT_TRUE(icon->onTap) << "a tap selects the event";
    }

    auto editing = loaded();
    editing.isEditing = true;
    editing.selectedEvent = "scene_goal";
    const auto items = SessionSeekBarOverlays::itemsFor(editing, nullptr, nullptr);
    ASSERT_EQ(items.size(), 4u);
    const auto *marker = std::get_if<SeekBarOverlayMarker>(&items.back());
    ASSERT_NE(marker, nullptr) << "the span is drawn last, over the icons";
    EXPECT_EQ(marker->id, "scene_goal_marker");
    EXPECT_EQ(marker->start, overlayKickOff + 10s);
    EXPECT_EQ(marker->end, overlayKickOff + 14s);
    // The span keeps the colour's full alpha, unlike the icon of the same scene.
    EXPECT_EQ(marker->argb, 0xFFE53935u);

    // A selected session action is edited without a span; a page that is not loaded has nothing.
    editing.selectedEvent = "action_1";
    EXPECT_EQ(SessionSeekBarOverlays::itemsFor(editing, nullptr, nullptr).size(), 3u);
    EXPECT_TRUE(SessionSeekBarOverlays::itemsFor(SessionPageInitial{}, nullptr, nullptr).empty());
}

TEST(SessionSeekBarOverlays, TheRangesAreThoseOfTheSelectedVideosEntry)
{
    const std::vector<DownloadedMediaRange> held{{0ms, 1200ms}, {2000ms, 2600ms}};
    const std::vector<DownloadedRange> drawn{
        {0us, std::chrono::microseconds{1200ms}},
        {std::chrono::microseconds{2s}, std::chrono::microseconds{2600ms}}};
    const auto progressOf = [&](const std::string &mediaId) {
        SessionDownloadProgress progress;
        MediaDownloadProgress other;
        other.mediaId = "video_other";
        other.downloadedRanges = {{0ms, 100ms}};
        MediaDownloadProgress entry;
        entry.mediaId = mediaId;
        entry.downloadedRanges = held;
        // The foreign entry comes first and has a range of its own, so code that took the first
        // entry instead of matching the id would yield 0 to 100 ms and fail.
        progress.media = {other, entry};
        return std::optional<Result<SessionDownloadProgress>>(progress);
    };
    Media selected;
    selected.uuid = "video_1";
    selected.recordingId = "recording_1";
    auto withVideo = loaded();
    withVideo.selectedMedia = selected;
    struct Case
    {
        const char *name;
        std::optional<Result<SessionDownloadProgress>> progress;
        SessionPageState state;
        std::vector<DownloadedRange> expected;
    };
    // Both ids of the selected video lead to its entry. A foreign id, no selection, a failed
    // progress and an absent progress each give an empty list and not an error.
    const std::vector<Case> cases{
        {"by the video's id", progressOf("video_1"), withVideo, drawn},
        {"by its recording's id", progressOf("recording_1"), withVideo, drawn},
        {"another video's entry", progressOf("video_2"), withVideo, {}},
        {"no video selected", progressOf("video_1"), loaded(), {}},
        {"a failed progress",
         Result<SessionDownloadProgress>(Failure::notFound("gone")),
         withVideo,
         {}},
        {"no progress yet", std::nullopt, withVideo, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionSeekBarOverlays::rangesFor(c.progress, c.state), c.expected);
    }
}

} // namespace
} // namespace zavro
