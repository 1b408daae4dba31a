/*
 * Runs a fixed list of three media through mediaMenuRows and folds the returned rows into one
 * short text, so a wrong order or flag shows up directly in the compared string. The cases vary
 * just the box connection and the right to start recordings.
 */
#include "app/features/scene_container/view/menu/media_menu_controller.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace zavro {
namespace {

const auto t0 = system_clock::time_point{} + hours{24 * 365 * 50};

Media media(const char *id, seconds start, std::optional<MediaFormat> format,
            std::optional<std::string> recordingId = std::nullopt)
{
    Media m;
    m.uuid = id;
    m.name = id;
    m.startTime = t0 + start;
    m.format = std::move(format);
    m.recordingId = std::move(recordingId);
    return m;
}

MediaFormat formatFrom(const char *url)
{
    MediaFormat format;
    format.url = url;
    return format;
}

TEST(MediaMenuRows, ListNewestFirstWithWhatTheBoxAndTheRightsAllow)
{
    // The input stands oldest first, so the expected order live, none, cloud (20 s, 10 s, 0 s)
    // shows that the rows are sorted by start time.
    const std::vector<Media> all = {
        media("cloud", 0s, formatFrom("https://cdn.example/a.m3u8")),
        media("none", 10s, std::nullopt),
        media("live", 20s, formatFrom("https://cdn.example/b.m3u8"), "rec1"),
    };
    struct Case
    {
        const char *name;
        bool boxConnected;
        bool mayStart;
        /// "id:playable/noFormat/live/stop" per row.
        const char *rows;
    };
    const Case cases[] = {
        {"box connected, may start recordings", true, true, "live:P-LS none:PN-- cloud:P---"},
        {"no right to start recordings: no stop button", true, false,
         "live:P-L- none:PN-- cloud:P---"},
        {"box gone: a video only the box can play is not playable", false, true,
         "live:P-LS none:-N-- cloud:P---"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recording id passed here belongs to "live" alone, which is why no other row is
        // expected to carry L.
        const auto rows =
            mediaMenuRows(all, std::string("cloud"), c.boxConnected, {"rec1"}, c.mayStart);
        std::string text;
        for (const auto &row : rows) {
            text += (text.empty() ? "" : " ") + row.id + ":" + (row.playable ? "P" : "-") +
                    (row.noFormat ? "N" : "-") + (row.live ? "L" : "-") +
                    (row.showStop ? "S" : "-");
        }
        EXPECT_EQ(text, c.rows);
        // cloud is the oldest medium and so the last row, and its id is the one passed as the
        // selection.
        EXPECT_TRUE(rows.back().selected);
    }
}

} // namespace
} // namespace zavro
