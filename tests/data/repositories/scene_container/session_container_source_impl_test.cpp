/*
 * Checks how a recorded session and its scenes become a container. Documents are written to the
 * real store and read back through the source, by watches that stay open across the writes and by
 * a fresh one. A scene's start is its own timestamp less the start of the video, so the expected
 * numbers depend on the times set by the fixture's builders.
 */
#include "data/repositories/scene_container/session_container_source_impl.h"

#include "tests/data/repositories/scene_container/scene_source_fixture.h"

using namespace zavro;
using namespace zavro::test;

namespace {

using namespace std::chrono;

class SessionContainerSourceTest : public SceneSourceFixture
{
protected:
    SessionContainerSourceImpl m_source{m_documents, m_materializer};
    SceneContainerRef m_ref{SessionContainerRef{"e1", "session_aaaaaaaaaaaa"}};
};

TEST_F(SessionContainerSourceTest, AMissingSessionRecoversWhenItIsWritten)
{
    std::vector<std::vector<ContainerScene>> lists;
    std::vector<Result<ContainerHeader>> headers;
    auto scenes =
        m_source.watchScenes(m_ref).listen([&](const Result<std::vector<ContainerScene>> &list) {
            ASSERT_TRUE(list.ok()) << list.failure().toString();
            lists.push_back(list.value());
        });
    auto header = m_source.watchHeader(m_ref).listen(
        [&](const Result<ContainerHeader> &h) { headers.push_back(h); });
    ASSERT_TRUE(runUntil([&] { return !lists.empty() && !headers.empty(); }));
    EXPECT_TRUE(lists.back().empty());
    ASSERT_FALSE(headers.back().ok());
    EXPECT_EQ(headers.back().failure().kind(), FailureKind::NotFound);
    EXPECT_EQ(headers.back().failure().message(), "Session not found");

    write(session("session_aaaaaaaaaaaa", "e1")
              .field("scheduledStart", "2024-03-07T18:30:00Z")
              .flag("playerAccess", true));
    write(scene("scene_one", "session_aaaaaaaaaaaa", "e1"));
    // The deleted scene and the session_action have the same parent as scene_one, so the list of
    // one expected below leaves no room for either.
    write(scene("scene_gone", "session_aaaaaaaaaaaa", "e1").flag("deleted", true));
    DocumentBuilder action("sa_action", "session_action");
    write(action.entity("e1").parent("session_aaaaaaaaaaaa").field("eventType", "GOAL"));

    // Waits for a state rather than a number of emissions, since several writes came before. These
    // are the same watches that first reported the session missing.
    ASSERT_TRUE(runUntil([&] { return lists.back().size() == 1 && headers.back().ok(); }));
    const auto &listed = lists.back().front();
    EXPECT_EQ(listed.id, "scene_one");
    EXPECT_EQ(listed.videoSource, ContainerSceneVideoSource(InSessionVideoSource{
                                      "session_aaaaaaaaaaaa", "v-session_aaaaaaaaaaaa"}));
    // The video starts at 10:00:00 and the scene at 10:00:30, hence 30 s; the durationMs of 8000
    // becomes 8 s.
    EXPECT_DOUBLE_EQ(listed.startSeconds, 30.0);
    EXPECT_DOUBLE_EQ(listed.durationSeconds, 8.0);

    ContainerHeader expected;
    expected.title = "Spiel session_aaaaaaaaaaaa";
    expected.subtitle = "2024-03-07";
    expected.iconKind = ContainerHeaderIconKind::Session;
    expected.startTime = sys_days{2024y / 3 / 7} + 18h + 30min;
    // Follows the playerAccess flag, while playerAudioEnabled is expected true although the
    // document never sets it.
    expected.releasedToPlayers = true;
    expected.playerAudioEnabled = true;
    EXPECT_EQ(headers.back().value(), expected) << headers.back().value().toString();
}

TEST_F(SessionContainerSourceTest, ScenesOfASessionWithoutAPlayableVideoStartAtZero)
{
    // The only video is purged, so there is no start to subtract: the scene stays listed, with an
    // empty video id and a start of 0.
    DocumentBuilder bare("session_aaaaaaaaaaaa", "session");
    write(bare.entity("e1").video("purged", Json{{"id", "purged"}, {"storageState", "purged"}}));
    write(scene("scene_one", "session_aaaaaaaaaaaa", "e1"));

    const auto scenes = firstScenes(m_source.watchScenes(m_ref));
    ASSERT_TRUE(scenes && scenes->size() == 1);
    EXPECT_EQ(scenes->front().videoSource,
              ContainerSceneVideoSource(InSessionVideoSource{"session_aaaaaaaaaaaa", ""}));
    EXPECT_EQ(scenes->front().startSeconds, 0.0);
    EXPECT_EQ(m_source.capabilitiesFor(m_ref), ContainerCapabilities::forSession());
}

TEST(SessionContainerSource, FormatsTheUtcDateOfAUtcStart)
{
    struct Case
    {
        sys_days day;
        hours hour;
        const char *expected;
    };
    // Hours near midnight expose a shift to local time: 23:00 UTC on 7 March is already the 8th
    // one hour east, and 00:00 on 31 December is still the 30th one hour west.
    const Case cases[] = {
        {sys_days{2024y / 3 / 7}, 23h, "2024-03-07"},
        {sys_days{2024y / 12 / 31}, 0h, "2024-12-31"},
        {sys_days{2025y / 1 / 2}, 12h, "2025-01-02"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(SessionContainerSourceImpl::formatDate(c.day + c.hour, false), c.expected);
    }
}

} // namespace
