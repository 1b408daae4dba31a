/*
 * Checks how shared scenes and imported sessions are stored in the inbox, and what a second
 * import, a bare pointer, a status change or a failed fetch may alter in an existing row. Writes
 * go through the inbox repository, the use cases on top of it or the session materializer; results
 * are read back through watches, through the DAO or with plain SQL. Share imports are found again
 * by a key derived from their token, so the same token has to lead to the same row. Time comes
 * from the test world and moves when a test advances its timers.
 */
#include "data/repositories/inbox/inbox_repo_impl.h"

#include "domain/features/inbox/hydrate_session_share_use_case.h"
#include "domain/features/inbox/inbox_use_cases.h"
#include "tests/data/repositories/inbox/inbox_test_world.h"

#include "core/time/iso_time.h"

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

// Sets no start time, so the import has to find another session date. The title and the revision
// vary to tell a first import from a second.
SharedSessionSnapshot snapshotTitled(std::string title, std::int64_t revision)
{
    SharedSessionSnapshot snapshot;
    snapshot.sessionTitle = std::move(title);
    snapshot.revision = revision;
    snapshot.sportSlug = "handball";
    snapshot.entityName = "Home Club";
    snapshot.opponentName = "Rivals";
    snapshot.creatorName = "Coach Kim";
    SharedSessionVideo video;
    video.id = "vid_1";
    video.state = "available";
    // Deliberately not a whole number of seconds, since the row stores seconds.
    video.durationMs = 2500;
    snapshot.videos = {video};
    snapshot.events = {ImportedSessionEvent{"goal", std::chrono::system_clock::time_point{1h},
                                            std::nullopt, "home"}};
    return snapshot;
}

ShareScenePayload scenePayload()
{
    ShareScenePayload payload;
    payload.sessionId = "ses_1";
    payload.videoId = "vid_1";
    payload.startSeconds = 12.5;
    payload.durationSeconds = 8;
    payload.title = "Konter";
    payload.sharerName = "Coach Kim";
    return payload;
}

class InboxRepoImplTest : public InboxTestWorld
{
protected:
    // Gives nullopt for a failed read, for a missing row and for a row that can't be turned into a
    // session, so callers that dereference it rely on the row being there and readable.
    std::optional<ImportedSession> row(const std::string &sessionId)
    {
        auto rows = runTask(m_sessionDao->findBySessionId(sessionId));
        if (!rows || !*rows)
            return std::nullopt;
        return InboxStoredForms::fromRow(**rows).valueOrNull();
    }
};

TEST_F(InboxRepoImplTest, TheCountIsZeroAtOnceThenCountsEveryRowOfBothTables)
{
    WatchInboxItemCountUseCase count(m_inbox);
    std::vector<int> seen;
    // The ASSERT leaves just this callback; a failed value is then not added to `seen`.
    auto subscription = count.call().listen([&](const Result<int> &value) {
        ASSERT_TRUE(value);
        seen.push_back(*value);
    });
    // Checked without running anything first: the zero has to be delivered by listen() itself.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);

    ASSERT_TRUE(
        runTask(m_inbox->upsertSharedScene("code_1", "https://share.example/s", scenePayload())));
    ASSERT_TRUE(
        runTask(m_inbox->upsertImportedSessionPointer("code_2", "Derby", "ses_9", std::nullopt)));
    // The third row comes from a share and is then revoked, to show that a revoked import still
    // counts: one scene and two sessions make 3.
    const auto key =
        runTask(m_inbox->upsertImportedSessionFromShare(snapshotTitled("Cup", 1), shareToken(1)));
    ASSERT_TRUE(key);
    ASSERT_TRUE(runTask(m_inbox->setImportedShareStatus(*key, ImportedShareStatus::Revoked)));
    ASSERT_TRUE(runUntil([&] { return seen.back() == 3; }));

    bool available = false;
    WatchInboxAvailabilityUseCase availability(m_inbox);
    auto flag = availability.call().listen([&](bool value) { available = value; });
    ASSERT_TRUE(runUntil([&] { return available; }));
    // Scenes and sessions are cleared separately. Both calls are needed before the count is 0 and
    // the availability turns false.
    ASSERT_TRUE(runTask(ClearInboxScenesUseCase(m_inbox).call()));
    ASSERT_TRUE(runTask(ClearInboxSessionsUseCase(m_inbox).call()));
    ASSERT_TRUE(runUntil([&] { return seen.back() == 0 && !available; }));
}

TEST_F(InboxRepoImplTest, ReimportingAShareKeepsItsRowImportTimeStatusAndReason)
{
    const auto token = shareToken(2);
    // The returned key depends on the token alone, which is what lets the second import below find
    // this row.
    const auto key =
        runTask(m_inbox->upsertImportedSessionFromShare(snapshotTitled("Cup", 1), token));
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, shareSessionKey(token));
    const auto first = row(*key).value();
    EXPECT_EQ(first.importedAt, now());
    EXPECT_EQ(first.code, *key);
    // The revision is a number in the snapshot and text in the row.
    EXPECT_EQ(first.lastRevision, "1");
    EXPECT_EQ(first.homeEntityName, "Home Club");
    EXPECT_EQ(first.awayEntityName, "Rivals");
    EXPECT_EQ(first.sourceCreator, "Coach Kim");
    // 2500 ms are 2.5 s and are stored as 3, not cut down to 2.
    EXPECT_EQ(first.videos.at(0).durationSeconds, 3);
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(first.sessionDate, now()) << "no start time: the time of the write";

    // Gives the row a reason that the second import has to leave in place.
    ASSERT_TRUE(
        runTask(m_inbox->setImportedShareStatus(*key, ImportedShareStatus::Active, "available")));
    // Moves now(), so that a kept import time and a renewed success time can be told apart.
    m_timers->advance(10min);
    ASSERT_TRUE(
        runTask(m_inbox->upsertImportedSessionFromShare(snapshotTitled("Cup final", 2), token)));
    const auto second = row(*key).value();
    EXPECT_EQ(second.importedAt, first.importedAt);
    EXPECT_EQ(second.sessionName, "Cup final");
    EXPECT_EQ(second.lastRevision, "2");
    EXPECT_EQ(second.lastSuccessAt, now());
    EXPECT_EQ(second.terminalReason, "available");
    EXPECT_EQ(rows("SELECT * FROM imported_sessions_v1").size(), 1u);

    // A status without reason keeps the reason: the row stays out of polling.
    ASSERT_TRUE(runTask(m_inbox->setImportedShareStatus(*key, ImportedShareStatus::Active)));
    EXPECT_EQ(row(*key)->terminalReason, "available");
    // The status is Active here, so it is the reason alone that keeps the row out of the active
    // imports.
    EXPECT_TRUE(runTask(m_inbox->activeShareImports())->empty());
}

// A pointer knows the token but no content, so writing it over a full snapshot must not empty the
// row.
TEST_F(InboxRepoImplTest, APointerOverASnapshotOnlyTakesCodeCreatorAndToken)
{
    const auto token = shareToken(3);
    const auto key =
        runTask(m_inbox->upsertImportedSessionFromShare(snapshotTitled("Cup", 4), token)).value();
    // The same token gives the same key, so this meets the snapshot's row and makes no second one.
    ASSERT_EQ(runTask(m_inbox->upsertSharePointer(token)).valueOrNull(), key);
    const auto kept = row(key).value();
    EXPECT_EQ(kept.sessionName, "Cup");
    EXPECT_EQ(kept.videos.size(), 1u);
    EXPECT_EQ(kept.events.size(), 1u);
    // The creator is taken over even when the pointer has none, so "Coach Kim" is replaced by
    // nothing.
    EXPECT_EQ(kept.sourceCreator, std::nullopt);
    EXPECT_FALSE(kept.isPointerOnly());

    const auto fresh = runTask(m_inbox->upsertSharePointer(shareToken(4))).value();
    const auto pointer = row(fresh).value();
    EXPECT_TRUE(pointer.isPointerOnly());
    // The epoch stands for metadata that was never fetched.
    EXPECT_EQ(pointer.metadataUpdatedAt, std::chrono::system_clock::time_point{});
    EXPECT_EQ(pointer.shareToken, shareToken(4));
    EXPECT_EQ(pointer.shareStatus, ImportedShareStatus::Active);
    EXPECT_TRUE(pointer.videos.empty());
    // The snapshot's row and the new pointer are both Active and without a reason, so both are
    // counted.
    EXPECT_EQ(runTask(m_inbox->activeShareImports())->size(), 2u);
}

TEST_F(InboxRepoImplTest, ScenesKeepTheirFirstSaveAndTheInboxTeamIsMadeOnce)
{
    ASSERT_TRUE(
        runTask(m_inbox->upsertSharedScene("code_1", "https://share.example/a", scenePayload())));
    // Reads the column as stored text, so the comparison below is exact and doesn't pass through a
    // parsed time.
    const auto savedAt = [&] {
        const auto found = rows("SELECT saved_at FROM saved_shared_scenes_v1");
        return std::get<std::string>(*found.at(0).find("saved_at"));
    };
    const auto firstSave = savedAt();
    // The same code with another URL: the scene stays a single row, takes the new URL and keeps
    // its first saved_at.
    ASSERT_TRUE(
        runTask(m_inbox->upsertSharedScene("code_1", "https://share.example/b", scenePayload())));
    std::optional<std::vector<InboxScene>> scenes;
    auto subscription = m_inbox->watchSavedScenes().listen(
        [&](const std::vector<InboxScene> &value) { scenes = value; });
    ASSERT_TRUE(runUntil([&] { return scenes.has_value(); }));
    ASSERT_EQ(scenes->size(), 1u);
    EXPECT_EQ(scenes->front().longUrl, "https://share.example/b");
    EXPECT_EQ(scenes->front().creator, "Coach Kim");
    EXPECT_EQ(scenes->front().startSeconds, 12.5);
    EXPECT_EQ(savedAt(), firstSave);
    EXPECT_LE(scenes->front().savedAt, scenes->front().lastOpenedAt);

    // Called twice on purpose; the second call has to succeed without adding a row.
    ASSERT_TRUE(runTask(m_inbox->ensureInboxEntity()));
    ASSERT_TRUE(runTask(m_inbox->ensureInboxEntity()));
    const auto teams = rows("SELECT id, kind, display_name FROM virtual_entities_v1");
    ASSERT_EQ(teams.size(), 1u);
}

// The four answers in turn: a snapshot is written, 404 revokes, a "claimed" status marks the row
// as claimed, and 502 changes nothing. Just the first counts as a success for the caller.
TEST_F(InboxRepoImplTest, HydrationWritesRevokesOrLeavesTheRowByTheSnapshotAnswer)
{
    auto shares = shareRepo();
    HydrateSessionShareUseCase hydrate(shares, m_inbox);
    const auto written = shareToken(5);
    m_shares.snapshot(written, 200, FakeCloudShares::snapshotAnswer("Derby", 3));
    // No row exists for this token yet, so hydration has to create it and not merely fill it.
    EXPECT_TRUE(runTask(hydrate.call(shareSessionKey(written), written)));
    EXPECT_EQ(row(shareSessionKey(written))->sessionName, "Derby");

    const auto gone = shareToken(6);
    // The pointer is stored first, so there is a row whose status can change.
    const auto goneKey = runTask(m_inbox->upsertSharePointer(gone)).value();
    m_shares.snapshot(gone, 404, nlohmann::ordered_json{{"message", "gone"}});
    EXPECT_FALSE(runTask(hydrate.call(goneKey, gone)));
    EXPECT_EQ(row(goneKey)->shareStatus, ImportedShareStatus::Revoked);

    const auto claimed = shareToken(7);
    const auto claimedKey = runTask(m_inbox->upsertSharePointer(claimed)).value();
    // The HTTP status is 200, so the claim has to be recognised from the body.
    m_shares.snapshot(claimed, 200, nlohmann::ordered_json{{"data", {{"status", "claimed"}}}});
    EXPECT_FALSE(runTask(hydrate.call(claimedKey, claimed)));
    EXPECT_EQ(row(claimedKey)->shareStatus, ImportedShareStatus::Claimed);

    const auto flaky = shareToken(8);
    const auto flakyKey = runTask(m_inbox->upsertSharePointer(flaky)).value();
    m_shares.snapshot(flaky, 502, nlohmann::ordered_json::object());
    // The whole row is kept for comparison, since a passing server error must not touch a single
    // field of it.
    const auto before = row(flakyKey);
    EXPECT_FALSE(runTask(hydrate.call(flakyKey, flaky)));
    EXPECT_EQ(row(flakyKey), before);
    EXPECT_TRUE(logged("share snapshot hydration failed transiently: "));
}

TEST_F(InboxRepoImplTest, MetadataIsWrittenUnderItsOwnSessionIdAndAWatchSeesIt)
{
    // Writes through the DAO and not through m_inbox, so the repository's watch has to notice a
    // change it didn't make itself.
    InboxSessionMaterializer materializer(m_sessionDao, clock());
    // Keeps every value and not just the last, because the test also checks that the first one was
    // empty.
    std::vector<std::optional<ImportedSession>> seen;
    auto subscription =
        m_inbox->watchImportedSession("ses_real")
            .listen([&](const std::optional<ImportedSession> &value) { seen.push_back(value); });
    SessionMetadata metadata;
    metadata.sessionId = "ses_real";
    metadata.sessionName = "Liga";
    metadata.recorderId = "rec_1";
    metadata.updatedAt = parseIsoTime("2024-03-01T12:00:00Z")->time;
    metadata.homeEntity = SessionMetadataEntityRef{"e1", "Home"};
    SessionMetadataVideo video;
    video.id = "m1";
    video.cameraName = "Nord";
    video.duration = 60;
    metadata.videos = {video};
    // The link's code and the session id are separate: the row is watched under "ses_real" and
    // carries "code_link" as its code.
    ASSERT_TRUE(runTask(materializer.materialize("code_link", metadata, "Coach Kim")));
    ASSERT_TRUE(runUntil([&] { return !seen.empty() && seen.back().has_value(); }));
    const auto &written = *seen.back();
    EXPECT_EQ(written.code, "code_link");
    EXPECT_EQ(written.recorderId, "rec_1");
    EXPECT_EQ(written.homeEntityId, "e1");
    EXPECT_EQ(written.awayEntityName, std::nullopt);
    // The time the metadata names for itself and the time it was fetched are two fields: the first
    // comes from the metadata, the second from the clock.
    EXPECT_EQ(written.metadataUpdatedAt, metadata.updatedAt);
    EXPECT_EQ(written.lastMetadataRefreshAt, now());
    // This session came by metadata and not by a share, so it has no token.
    EXPECT_EQ(written.shareToken, std::nullopt);
    EXPECT_EQ(written.videos.at(0).cameraName, "Nord");
    EXPECT_EQ(seen.front(), std::nullopt) << "none while the row is missing";
}

} // namespace
} // namespace zavro::test
