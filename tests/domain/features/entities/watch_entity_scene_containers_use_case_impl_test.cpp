/*
 * Tests the cards that a team's page or the inbox shows for its sessions, built by a use case that
 * joins sessions, permissions, thumbnails and imported sessions. For a team, sessions published
 * through the session fake are filtered by the permission context, and a thumbnail resolver may
 * supply an image address later. For the inbox id, the cards come from the imported sessions of
 * the inbox fake instead. The two paths also start differently: the team path stays silent until
 * sessions arrive, while the inbox path begins with an empty list.
 */
#include "domain/features/entities/watch_entity_scene_containers_use_case_impl.h"

#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/models/session/session_v2.h"

#include "tests/fakes/fake_inbox_repo.h"
#include "tests/fakes/fake_session_repository.h"
#include "tests/fakes/fake_video_thumbnail_resolver.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

using Cards = Result<std::vector<EntitySceneContainer>>;

// A fixed instant in milliseconds, so that the start and end of an interval can be compared
// exactly.
const auto kickOff = std::chrono::system_clock::time_point(1'765'880'000'000ms);

SessionV2 sessionWith(std::string id, bool released, std::vector<VideoV2> videos = {})
{
    auto session = FakeSessionRepository::document(std::move(id), false, released);
    session.title = "Derby";
    session.scheduledStart = kickOff;
    session.videos = std::move(videos);
    return session;
}

// Without a duration the video's interval stays open at its end. The stage set here is the source
// of the ":official" suffix in the expected cache keys.
VideoV2 containerVideo(std::string id, std::optional<std::string> thumbnail,
                       std::optional<std::chrono::milliseconds> duration = std::nullopt)
{
    VideoV2 v;
    v.id = std::move(id);
    v.startedAt = kickOff;
    v.duration = duration;
    v.thumbnailUrl = std::move(thumbnail);
    v.thumbnailStage = ThumbnailStage::Official;
    return v;
}

class EntitySceneContainersTest : public ::testing::Test
{
protected:
    // The lambda reads contexts each time it is called, not when the use case is built. It holds a
    // plain pointer to the fixture, so the use case must not be used after the fixture is gone.
    // Only the permission test sets contexts; the others run with a null source.
    WatchEntitySceneContainersUseCaseImpl
    useCaseWith(std::shared_ptr<VideoThumbnailResolver> resolver)
    {
        return WatchEntitySceneContainersUseCaseImpl(
            sessions, inbox, std::make_shared<PermissionServiceImpl>(), std::move(resolver),
            [this] { return contexts; });
    }
    // No emission, a failure and an empty list all give no ids.
    std::vector<std::string> listedIds(const std::optional<Cards> &cards)
    {
        std::vector<std::string> ids;
        if (cards && *cards)
            for (const auto &card : cards->value())
                ids.push_back(card.uuid);
        return ids;
    }

    std::shared_ptr<FakeSessionRepository> sessions = std::make_shared<FakeSessionRepository>();
    std::shared_ptr<test::FakeInboxRepo> inbox = std::make_shared<test::FakeInboxRepo>();
    std::shared_ptr<PermissionContextSource> contexts;
};

TEST_F(EntitySceneContainersTest, TheListFollowsWhoMaySeeUnreleasedSessions)
{
    struct Case
    {
        const char *who;
        PermissionContext context;
        std::vector<std::string> listed;
    };
    // The contexts differ in one respect at a time: boxAdmin is a copy of player with "team" added
    // to its administered entities, and otherTeam has the same role in a different team. Only the
    // plain player loses the unreleased session.
    PermissionContext player;
    player.userId = "u";
    player.memberships = {{.entityId = "team", .roles = {MemberRole::Spieler}}};
    PermissionContext boxAdmin = player;
    boxAdmin.boxAdminEntities = {"team"};
    PermissionContext otherTeam;
    otherTeam.userId = "u";
    otherTeam.memberships = {{.entityId = "elsewhere", .roles = {MemberRole::Spieler}}};
    const Case cases[] = {
        {"a player-only member", player, {"released"}},
        {"a box administrator", boxAdmin, {"hidden", "released"}},
        {"a user without membership", otherTeam, {"hidden", "released"}},
    };
    for (const auto &c : cases) {
        // Every row gets its own context and use case but shares the session fake. Only the value
        // left in cards after this row's publishAll is compared, so anything replayed from the row
        // before has no effect.
        contexts = std::make_shared<FixedPermissionContextSource>(c.context);
        auto useCase = useCaseWith(nullptr);
        std::optional<Cards> cards;
        auto sub = useCase.call("team").listen([&](const Cards &value) { cards = value; });
        sessions->publishAll(
            std::vector<SessionV2>{sessionWith("hidden", false), sessionWith("released", true)});
        EXPECT_EQ(listedIds(cards), c.listed) << c.who;
    }
}

TEST_F(EntitySceneContainersTest, TheFirstVideoWithAThumbnailWinsAndARenewedUrlReEmits)
{
    auto resolver = std::make_shared<FakeVideoThumbnailResolver>();
    auto useCase = useCaseWith(resolver);
    std::vector<Cards> emitted;
    auto sub = useCase.call("team").listen([&](const Cards &value) { emitted.push_back(value); });
    EXPECT_TRUE(emitted.empty()) << "no seed on the entity path";
    sessions->publishAll(
        std::vector<SessionV2>{sessionWith("s", true,
                                           {containerVideo("v1", std::nullopt, 90min),
                                            containerVideo("v2", "https://cdn.test/v2.jpg")})});
    ASSERT_EQ(emitted.size(), 1u);
    ASSERT_TRUE(emitted.back());
    // A reference into the emitted vector. The next emission appends to that vector and may move
    // its elements, so the checks after the resolver's publish fetch the card again through
    // emitted.back().
    const auto &card = emitted.back().value().at(0);
    // "v1" comes first but has no thumbnail, so the card takes the one of "v2". The cache key
    // joins the id of the chosen video and its stage.
    EXPECT_EQ(card.thumbnail, "https://cdn.test/v2.jpg");
    EXPECT_EQ(card.thumbnailCacheKey, "v2:official");
    EXPECT_TRUE(card.hasMedia);
    // Both videos count here, whichever supplies the thumbnail: "v1" ends 90 minutes after the
    // start, and "v2" has no duration and stays open.
    EXPECT_EQ(card.videoIntervals,
              (std::vector<MediaInterval>{{kickOff, kickOff + 90min}, {kickOff, std::nullopt}}));

    // No session changes here; the resolver alone triggers the second emission. Now "v1" has an
    // image and, being first, takes over from "v2", so the cache key changes to the new video as
    // well.
    resolver->publish("v1", "https://cdn.test/signed-v1.jpg");
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted.back().value().at(0).thumbnail, "https://cdn.test/signed-v1.jpg");
    EXPECT_EQ(emitted.back().value().at(0).thumbnailCacheKey, "v1:official");
}

TEST_F(EntitySceneContainersTest, AFailureOfTheSessionsPassesOnAndAnEmptyListIsNoFailure)
{
    auto useCase = useCaseWith(nullptr);
    std::optional<Cards> cards;
    auto sub = useCase.call("team").listen([&](const Cards &value) { cards = value; });
    // cards shows whether anything was emitted at all, and *cards whether that was a success. Both
    // are checked, since a missing emission is not the same as a failure.
    sessions->publishAll(Failure::server(500, "boom"));
    ASSERT_TRUE(cards);
    ASSERT_FALSE(*cards);
    EXPECT_EQ(cards->failure().kind(), FailureKind::Server);
    // The same subscription receives this list after the failure, so an error must not end the
    // stream.
    sessions->publishAll(std::vector<SessionV2>{});
    ASSERT_TRUE(*cards);
    EXPECT_TRUE(cards->value().empty());
}

TEST_F(EntitySceneContainersTest, TheInboxListsImportedSessionsFromAnEmptyStart)
{
    auto useCase = useCaseWith(nullptr);
    std::optional<Cards> cards;
    // Kept in a variable because the late listener at the end has to join this very stream; a
    // second call() would test something else.
    auto stream = useCase.call("entity_inbox_local");
    auto sub = stream.listen([&](const Cards &value) { cards = value; });
    ASSERT_TRUE(cards && *cards);
    EXPECT_TRUE(cards->value().empty());

    const auto videoIn = [](ImportedSessionVideoStatus status,
                            std::optional<std::int64_t> seconds) {
        ImportedSessionVideo v;
        v.startedAt = kickOff;
        v.durationSeconds = seconds;
        v.status = status;
        return v;
    };
    // Has no name and a single video that is still uploading. The card falls back to "Geteilte
    // Session", counts as having media, and yet gets no interval.
    ImportedSession unnamed;
    unnamed.sessionDate = kickOff;
    unnamed.videos = {videoIn(ImportedSessionVideoStatus::Uploading, 60)};
    ImportedSession mixed;
    mixed.sessionName = "Finale";
    mixed.sessionDate = kickOff;
    // Four videos give three intervals. The live one stays open although it reports 60 seconds,
    // the available one is open for want of a duration, the uploaded one ends after 120 seconds,
    // and the failed one is left out.
    mixed.videos = {videoIn(ImportedSessionVideoStatus::Live, 60),
                    videoIn(ImportedSessionVideoStatus::Available, std::nullopt),
                    videoIn(ImportedSessionVideoStatus::Uploaded, 120),
                    videoIn(ImportedSessionVideoStatus::Failed, 30)};
    inbox->putImportedSession("shared_1", unnamed);
    inbox->putImportedSession("shared_2", mixed);

    ASSERT_TRUE(cards && *cards);
    ASSERT_EQ(cards->value().size(), 2u);
    // Both sessions carry the same date, yet "shared_2", which was added second, has to come
    // first.
    const auto &newest = cards->value()[0];
    const auto &first = cards->value()[1];
    EXPECT_EQ(first.uuid, "shared_1");
    EXPECT_EQ(first.name, "Geteilte Session");
    EXPECT_EQ(first.type, "game");
    EXPECT_EQ(first.expectedDurationMinutes, 90);
    EXPECT_TRUE(first.hasMedia);
    EXPECT_TRUE(first.videoIntervals.empty());
    EXPECT_EQ(newest.name, "Finale");
    EXPECT_EQ(newest.videoIntervals,
              (std::vector<MediaInterval>{
                  {kickOff, std::nullopt}, {kickOff, std::nullopt}, {kickOff, kickOff + 120s}}));

    // A late listener of the same stream gets the latest list at once.
    std::optional<Cards> late;
    auto lateSub = stream.listen([&](const Cards &value) { late = value; });
    ASSERT_TRUE(late && *late);
    EXPECT_EQ(late->value().size(), 2u);
}

} // namespace
