/*
 * Checks how an imported session turns into scenes and a header. The test first reads both for a
 * session the fake inbox does not hold, then puts the session and reads again through fresh
 * subscriptions, so it covers the absent and the present state, not a live update of one watch.
 */
#include "data/repositories/scene_container/imported_session_container_source_impl.h"

#include "tests/data/repositories/scene_container/scene_source_fixture.h"
#include "tests/fakes/fake_inbox_repo.h"

using namespace zavro;
using namespace zavro::test;

namespace {

using namespace std::chrono;

// Builds a 90 s video that starts at 15:00 UTC on 1 May 2024. Camera and URL are passed on raw, so
// trimming is left to the source.
ImportedSessionVideo video(std::string id, std::optional<std::string> camera,
                           std::optional<std::string> url)
{
    return ImportedSessionVideo{std::move(id), sys_days{2024y / 5 / 1} + 15h, std::move(camera), 90,
                                std::move(url)};
}

class ImportedSessionContainerSourceTest : public SceneSourceFixture
{
protected:
    FakeInboxRepo m_inbox;
    ImportedSessionContainerSourceImpl m_source{m_inbox};
    SceneContainerRef m_ref{SessionContainerRef{inboxEntityId, "shared_1"}};
};

TEST_F(ImportedSessionContainerSourceTest, EachVideoWithAnHlsUrlIsOneWholeVideoScene)
{
    // An unknown session gives an empty list but a failed header, so the header alone tells of the
    // absence.
    EXPECT_TRUE(firstScenes(m_source.watchScenes(m_ref))->empty());
    auto header = first(m_source.watchHeader(m_ref));
    ASSERT_TRUE(header && !header->ok());
    EXPECT_EQ(header->failure().message(), "imported session not found");

    // The padded and blank strings drive the cases: a title of spaces falls back to "Geteilte
    // Session", the creator is trimmed, and v2 drops out because its URL is blank.
    m_inbox.putImportedSession(
        "shared_1",
        ImportedSession{"  ",
                        sys_days{2024y / 5 / 1},
                        "handball",
                        "  Trainer Ost ",
                        {video("v1", " Halle ", " https://cdn.example/v1.m3u8 "),
                         video("v2", std::nullopt, "   "), video("v3", " ", "https://x/v3.m3u8")}});

    const auto scenes = firstScenes(m_source.watchScenes(m_ref));
    ASSERT_TRUE(scenes);
    ASSERT_EQ(scenes->size(), 2u);
    EXPECT_EQ((*scenes)[0].title, "Halle");
    EXPECT_EQ((*scenes)[0].videoSource,
              ContainerSceneVideoSource(ExternalHlsVideoSource{"https://cdn.example/v1.m3u8"}));
    EXPECT_EQ((*scenes)[0].durationSeconds, 90.0);
    EXPECT_EQ((*scenes)[0].createdAt, sys_days{2024y / 5 / 1} + 15h);
    // A blank camera name counts as none, so the title is built from the id.
    EXPECT_EQ((*scenes)[1].title, "Video v3");

    header = first(m_source.watchHeader(m_ref));
    ASSERT_TRUE(header && header->ok());
    ContainerHeader expected;
    expected.title = "Geteilte Session";
    expected.subtitle = "Von Trainer Ost";
    expected.iconKind = ContainerHeaderIconKind::Session;
    expected.startTime = sys_days{2024y / 5 / 1};
    expected.sport = "handball";
    expected.creatorName = "Trainer Ost";
    EXPECT_EQ(header->value(), expected) << header->value().toString();
    EXPECT_EQ(m_source.capabilitiesFor(m_ref), ContainerCapabilities::readOnly());
}

} // namespace
