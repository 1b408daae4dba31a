/*
 * Checks the readers that turn the JSON answers about shared sessions into typed outcomes. Each
 * test parses a literal body and hands it to one static reader, so no network or shared state is
 * involved. Members may sit at the top level or inside a data object, and missing ones get
 * defaults. Entries of a list that are not objects are skipped, but a text member of the wrong
 * type fails the whole answer with a decoding failure. Accept errors are chosen by their error
 * text.
 */
#include "data/services/remote/responses/session_share_answers.h"

#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;

TEST(SessionShareAnswers, AClaimedShareWithoutSessionIsClaimed)
{
    // The claimed status wins only when no session comes with it. An empty session object is
    // enough to turn the answer into a resolved snapshot filled with defaults, as the next call
    // shows.
    EXPECT_EQ(
        SessionShareAnswers::resolve(Json::parse(R"({"data":{"status":"claimed"}})")).valueOrNull(),
        SharedSessionResolveOutcome{SharedSessionClaimed{}});
    const auto resolved =
        SessionShareAnswers::resolve(Json::parse(R"({"data":{"status":"claimed","session":{}}})"));
    ASSERT_TRUE(resolved);
    // std::get throws if the outcome is the claimed alternative, so this line also checks which
    // one was chosen.
    const auto &snapshot = std::get<SharedSessionResolved>(*resolved).snapshot;
    EXPECT_EQ(snapshot.sessionTitle, "");
    EXPECT_EQ(snapshot.sessionState, "scheduled");
    EXPECT_EQ(snapshot.audience, SessionShareAudience::Viewer);
}

TEST(SessionShareAnswers, ReadsVideosEventsAndPreviewsWithTheirDefaults)
{
    // Here the members are at the top level, without a data wrapper. Of three videos the bare 7 is
    // skipped, and of four events two survive: the first has an unreadable time and the third has
    // no type.
    const auto resolved = SessionShareAnswers::resolve(Json::parse(R"({
        "audience": "opponent", "revision": 4.9,
        "session": {"title": "Derby", "starts_at": "2024-03-01T10:00:00Z"},
        "videos": [{"id": 42}, 7, {"id": "b", "timeline_scale": 0.5, "duration_ms": 1000.7}],
        "events": [{"event_type": "goal", "timestamp_utc": "nope"},
                   {"event_type": "start", "timestamp_utc": "2024-03-01T10:00:00Z"},
                   {"timestamp_utc": "2024-03-01T10:01:00Z"},
                   {"event_type": "end", "timestamp_utc": "2024-03-01T11:00:00Z", "party_id": "p"}],
        "accept_preview": {"estimated_hours": 2},
        "member_context": {"org_id": "o"}
    })"));
    ASSERT_TRUE(resolved) << resolved.failure().toString();
    const auto &snapshot = std::get<SharedSessionResolved>(*resolved).snapshot;
    EXPECT_EQ(snapshot.audience, SessionShareAudience::Opponent);
    // Fractions are cut off, not rounded: revision 4.9 becomes 4 and a duration of 1000.7 becomes
    // 1000.
    EXPECT_EQ(snapshot.revision, 4);
    ASSERT_EQ(snapshot.videos.size(), 2u);
    // A numeric id is accepted and turned into text.
    EXPECT_EQ(snapshot.videos[0].id, "42");
    EXPECT_EQ(snapshot.videos[0].timelineScale, 1.0);
    EXPECT_EQ(snapshot.videos[0].state, "uploading");
    EXPECT_EQ(snapshot.videos[1].durationMs, 1000);
    ASSERT_EQ(snapshot.events.size(), 2u);
    EXPECT_EQ(snapshot.events[0].eventType, "start");
    EXPECT_EQ(snapshot.events[1].partyId, "p");
    // A preview with nothing but the estimated hours is incomplete and is dropped whole, without
    // failing the answer.
    EXPECT_EQ(snapshot.acceptPreview, std::nullopt);
    EXPECT_EQ(snapshot.memberOrgId, "o");
}

TEST(SessionShareAnswers, AWronglyTypedTextOrAnUnknownAudienceFails)
{
    // A missing audience means Viewer, but an unknown one is refused, so a new value cannot
    // silently pass as Viewer. The wrongly typed URL fails the answer even though it sits inside a
    // single video.
    for (const char *text : {R"({"audience":"public"})", R"({"session":{"title":5}})",
                             R"({"videos":[{"hls_url":1}]})"}) {
        SCOPED_TRACE(text);
        const auto result = SessionShareAnswers::resolve(Json::parse(text));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.failure().kind(), FailureKind::Decoding);
    }
}

TEST(SessionShareAnswers, StatusListsReportsAndKeys)
{
    // The status comes from data and the revision from the top level of the same body, so both
    // places are read.
    const auto status =
        SessionShareAnswers::status(Json::parse(R"({"data":{"status":"active"},"revision":3})"));
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->claimed);
    EXPECT_EQ(status->revision, 3);
    EXPECT_TRUE(
        SessionShareAnswers::status(Json::parse(R"({"data":{"status":"claimed"}})"))->claimed);

    // The text "x" is skipped, the numeric id becomes "1" and a share without a status counts as
    // active.
    const auto shares = SessionShareAnswers::shares(Json::parse(
        R"({"data":[{"id":1,"claimed_by":{"org_name":"Rivals"},"resolve_count":2},"x"]})"));
    ASSERT_TRUE(shares);
    ASSERT_EQ(shares->size(), 1u);
    EXPECT_EQ(shares->front().id, "1");
    EXPECT_EQ(shares->front().status, "active");
    EXPECT_EQ(shares->front().claimedByOrgName, "Rivals");
    // If data is not a list, the result is an empty list and not a failure.
    EXPECT_TRUE(SessionShareAnswers::shares(Json::parse(R"({"data":{}})"))->empty());

    // The stray 1 among the reports is skipped. Direction and reducer check are absent and take
    // the defaults outgoing and pending.
    const auto reports = SessionShareAnswers::snapshotReports(
        Json::parse(R"({"data":[{"link_id":9,"reports":[{"copied_count":3},1]}]})"));
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->front().reports.size(), 1u);
    EXPECT_EQ(reports->front().linkId, "9");
    EXPECT_EQ(reports->front().direction, "outgoing");
    EXPECT_EQ(reports->front().reports[0].reducerCheck, "pending");
    EXPECT_EQ(reports->front().reports[0].copiedCount, 3);

    // The organization id is taken from the argument, as the answer does not contain it. The text
    // form must leave out the key itself, so that printing the value does not reveal it.
    const auto key = SessionShareAnswers::signingKey(
        Json::parse(R"({"data":{"key_id":"k1","key":"very-secret"}})"), "o1");
    EXPECT_EQ(key, (ShareSigningKey{"o1", "k1", "very-secret"}));
    EXPECT_EQ(key.toString().find("very-secret"), std::string::npos);
}

TEST(SessionShareAnswers, StatusMembersAreReadAtTheTopLevelOrElseInsideData)
{
    struct Case
    {
        const char *body;
        bool claimed;
        std::optional<std::string> state;
        std::optional<std::int64_t> revision;
        std::size_t videos;
    };
    // Each member is looked up on its own: in the row with two sessions the top-level state live
    // wins, yet revision 9 is still taken from data. A claimed share reports no session state even
    // though the body has one. An empty video object counts as a video, and a session or data of
    // the wrong shape is treated as absent.
    for (const auto &c : {
             Case{R"({"data":{"status":"claimed","session":{"state":"live"}}})", true, std::nullopt,
                  std::nullopt, 0},
             Case{R"({"session":{"state":"live"},"revision":7,"videos":[{"id":1}]})", false, "live",
                  7, 1},
             // The same answer wrapped: the revision and the final state are still seen.
             Case{R"({"data":{"session":{"state":"available"},"revision":8,"videos":[{}]}})", false,
                  "available", 8, 1},
             Case{R"({"session":{"state":"live"},"data":{"session":{"state":"available"},
                     "revision":9}})",
                  false, "live", 9, 0},
             Case{R"({"data":{"status":"active"},"revision":3})", false, std::nullopt, 3, 0},
             Case{R"({"session":"live","data":[1]})", false, std::nullopt, std::nullopt, 0},
             Case{R"({})", false, std::nullopt, std::nullopt, 0},
         }) {
        SCOPED_TRACE(c.body);
        const auto status = SessionShareAnswers::status(Json::parse(c.body));
        ASSERT_TRUE(status) << status.failure().toString();
        EXPECT_EQ(status->claimed, c.claimed);
        EXPECT_EQ(status->sessionState, c.state);
        EXPECT_EQ(status->revision, c.revision);
        EXPECT_EQ(status->videos.size(), c.videos);
    }
    // A session that is not an object is ignored, but a state of the wrong type inside a proper
    // session object is a failure.
    const auto wrongType =
        SessionShareAnswers::status(Json::parse(R"({"data":{"session":{"state":4}}})"));
    ASSERT_FALSE(wrongType);
    EXPECT_EQ(wrongType.failure().kind(), FailureKind::Decoding);
}

TEST(SessionShareAnswers, AShareAnswerReadsItsNestedMembersAndDropsAHalfPreview)
{
    // With neither session nor status, the answer still resolves, and the snapshot has defaults
    // for all but the revision.
    const auto bare = SessionShareAnswers::resolve(Json::parse(R"({"revision":2})"));
    ASSERT_TRUE(bare);
    const auto &empty = std::get<SharedSessionResolved>(*bare).snapshot;
    EXPECT_EQ(empty.sessionTitle, "");
    EXPECT_EQ(empty.sessionState, "scheduled");
    EXPECT_EQ(empty.revision, 2);
    EXPECT_EQ(empty.audience, SessionShareAudience::Viewer);

    // The whole answer is wrapped in data this time. The org is a text instead of an object, the
    // video's start time is empty and its preview timeline is a list; these three read as absent
    // without failing the rest.
    const auto full = SessionShareAnswers::resolve(Json::parse(R"({"data":{
        "session": {"title": "Derby", "state": "available", "starts_at": "2024-03-01T11:00:00+01:00",
                    "opponent_name": "Rivals", "sport_slug": "handball"},
        "creator": {"display_name": "Coach Kim"}, "org": "not an object",
        "entity": {"name": "Home Club"},
        "videos": [{"id": "v", "started_at": "", "preview_timeline": [1]}],
        "accept_preview": {"estimated_hours": 1.5, "reserved_hours": 0.5, "basis": "fixture"}
    }})"));
    ASSERT_TRUE(full) << full.failure().toString();
    const auto &snapshot = std::get<SharedSessionResolved>(*full).snapshot;
    EXPECT_EQ(snapshot.sessionTitle, "Derby");
    EXPECT_EQ(snapshot.sessionState, "available");
    // The offset is applied: 11:00 at +01:00 is the same instant as 10:00 UTC.
    EXPECT_EQ(snapshot.startsAt, parseIsoTime("2024-03-01T10:00:00Z")->time);
    EXPECT_EQ(snapshot.creatorName, "Coach Kim");
    EXPECT_EQ(snapshot.orgName, std::nullopt);
    EXPECT_EQ(snapshot.entityName, "Home Club");
    ASSERT_EQ(snapshot.videos.size(), 1u);
    EXPECT_EQ(snapshot.videos[0].startedAt, std::nullopt);
    EXPECT_EQ(snapshot.videos[0].previewTimeline, std::nullopt);
    // With estimate, reservation and basis all present the preview is kept, and the one value
    // missing from the body stays empty.
    EXPECT_EQ(snapshot.acceptPreview, (AcceptPreview{1.5, 0.5, "fixture", std::nullopt}));
}

TEST(SessionShareAnswers, EveryAcceptErrorBecomesItsOutcome)
{
    struct Case
    {
        const char *body;
        AcceptShareOutcome expected;
    };
    // The status is 418 for all rows, so the error text alone selects the outcome; the status
    // shows up just in the unexpected ones. An absent quota figure becomes 0.0. A body without an
    // error text gives an unexpected outcome with no text, and its message is not used instead.
    const Case cases[] = {
        {R"({"error":"quota_insufficient","required_hours":3})",
         AcceptShareQuotaInsufficient{3.0, 0.0}},
        {R"({"error":"sport_mismatch"})", AcceptShareSportMismatch{}},
        {R"({"error":"own_org"})", AcceptShareOwnOrg{}},
        {R"({"error":"forbidden"})", AcceptShareForbidden{"forbidden"}},
        {R"({"error":"previously_linked"})", AcceptShareAlreadyLinked{"previously_linked"}},
        {R"({"error":"entity_deleting"})", AcceptShareEntityDeleting{}},
        {R"({"error":"target_session_not_found"})",
         AcceptShareNotFound{"target_session_not_found"}},
        {R"({"error":"weird"})", AcceptShareUnexpected{418, "weird"}},
        {R"({"message":"x"})", AcceptShareUnexpected{418, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(SessionShareAnswers::acceptError(418, Json::parse(c.body)), c.expected);
    }
    // The numeric id becomes "5", the missing status becomes active and the other missing text
    // stays empty.
    EXPECT_EQ(
        SessionShareAnswers::accepted(Json::parse(R"({"data":{"id":5,"reserved_hours":1.5}})"))
            .valueOrNull(),
        AcceptShareOutcome{(AcceptShareAccepted{"5", "active", "", 1.5})});
}

} // namespace
} // namespace zavro
