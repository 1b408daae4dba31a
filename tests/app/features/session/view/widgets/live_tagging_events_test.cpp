/*
 * Checks the logic behind live tagging without a window: the digest of recent actions, what a
 * sport engine's manifest switches on, who owns a new action, and whether tagging is allowed. The
 * digest tests build SessionAction lists through small helpers, with times relative to one fixed
 * kick-off. The ownership and permission tests put together fakes from a table row, where an empty
 * optional stands for a part that is not there. The permission test also reads back from its
 * recording service which scope was asked about.
 */
#include "app/features/session/view/widgets/live_tagging_events_digest.h"
#include "app/features/session/view/widgets/live_tagging_permission.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"

#include "domain/features/account/server_auth_session.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box_state_source.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// A fixed instant instead of the current time, so the formatted times come out the same on each
// run.
const auto liveTaggingKickOff = std::chrono::system_clock::time_point{1'700'000'000s};

SessionAction liveTaggingAction(std::string uuid, std::chrono::seconds at, std::string eventType,
                                std::map<std::string, nlohmann::ordered_json> metadata = {})
{
    SessionAction a;
    a.uuid = std::move(uuid);
    a.startTime = liveTaggingKickOff + at;
    a.eventType = std::move(eventType);
    // The map was taken by value, so its values can be moved out; its keys are const and are
    // copied.
    for (auto &[key, value] : metadata)
        a.metadata.emplace(key, JsonValue{std::move(value)});
    return a;
}

SessionAction goal(std::string uuid, std::chrono::seconds at, std::optional<std::string> party)
{
    std::map<std::string, nlohmann::ordered_json> metadata{{"outcome", "goal"}};
    // Without a party the key is left out altogether rather than set to null.
    if (party)
        metadata.emplace("party_id", *party);
    return liveTaggingAction(std::move(uuid), at, "SHOT", std::move(metadata));
}

/// Answers from a fixed decision and records the scope it was asked about.
class RecordingPermissionService final : public PermissionService
{
public:
    explicit RecordingPermissionService(bool allow) : m_allow(allow) {}
    Decision decide(const PermissionContext &, Permission permission,
                    const PermissionScope &scope) const override
    {
        // Noted before the answer is chosen, so denied questions are recorded too.
        asked.emplace_back(permission, scope);
        return m_allow ? Decision::allowed() : Decision::denied(DenialReason::InsufficientRole);
    }
    // Mutable because decide() is const in the interface.
    mutable std::vector<std::pair<Permission, PermissionScope>> asked;

private:
    bool m_allow;
};

} // namespace

TEST(LiveTaggingEvents, CountsTheRunningScoreOverTheWholeSessionInStartOrder)
{
    // Given out of order: the score follows the start times, not the list.
    const std::vector<SessionAction> actions = {
        goal("g3", 30s, "p1"),
        liveTaggingAction("miss", 25s, "SHOT", {{"outcome", "saved"}}),
        goal("g1", 10s, "p1"),
        goal("g2", 20s, "p2"),
        goal("g4", 40s, std::nullopt), // no party: the home side
        liveTaggingAction("pass", 50s, "PASS", {{"outcome", "goal"}}),
    };
    // Only a SHOT with the outcome "goal" moves the score, so the saved shot and the pass keep an
    // empty one. The list comes back newest first, which is why the scores below read backwards
    // from 3:1 to 1:0.
    const auto digest = recentActionDigest(actions, QTimeZone::utc());

    std::vector<std::pair<std::string, std::string>> scores;
    for (const auto &d : digest)
        scores.emplace_back(d.id, d.score);
    EXPECT_EQ(scores, (std::vector<std::pair<std::string, std::string>>{
                          {"pass", ""},
                          {"g4", "3:1"},
                          {"g3", "2:1"},
                          {"miss", ""},
                          {"g2", "1:1"},
                          {"g1", "1:0"},
                      }));
}

TEST(LiveTaggingEvents, HandsOnTheTwentyNewestWithScoresOfAllGoals)
{
    std::vector<SessionAction> actions;
    for (int i = 0; i < 25; ++i)
        actions.push_back(goal("a" + std::to_string(i), std::chrono::seconds{i}, "p1"));
    const auto digest = recentActionDigest(actions, QTimeZone::utc());

    ASSERT_EQ(digest.size(), 20u);
    EXPECT_EQ(digest.front().id, "a24");
    // The score is counted before the list is cut to twenty. The oldest entry left is a5, and with
    // a0 to a4 before it the score there is already 6:0.
    EXPECT_EQ(digest.front().score, "25:0");
    EXPECT_EQ(digest.back().id, "a5");
    EXPECT_EQ(digest.back().score, "6:0");
}

TEST(LiveTaggingEvents, DigestsAnActionIntoTheMapTheOperatorViewsRead)
{
    const std::vector<SessionAction> actions = {
        liveTaggingAction("a1", 3661s, "SHOT", {{"shooter", "pl-7"}, {"player", "pl-9"}}),
        liveTaggingAction("a2", 0s, "SUBSTITUTION", {{"player", 9}, {"shooter", nullptr}}),
        liveTaggingAction("a3", 1s, "", {}),
    };
    // The time zone is a fixed offset of 3600 s. For a1, 22:13:20 plus 3661 s (1:01:01) is
    // 23:14:21 UTC, which is 00:14:21 on the next day there. Sorted newest first, the order is a1,
    // a3, a2.
    const auto digest = recentActionDigest(actions, QTimeZone(3600));

    ASSERT_EQ(digest.size(), 3u);
    // 1700000000 s is 22:13:20 UTC; one hour later, and one hour ahead of UTC.
    EXPECT_EQ(digest[0].toVariantMap(), (QVariantMap{{"id", "a1"},
                                                     {"eventType", "SHOT"},
                                                     {"timestamp", "00:14:21"},
                                                     {"subjectId", "pl-7"},
                                                     {"score", ""}}));
    // The shooter goes before the player, as a1 shows with pl-7. Here the shooter is null, so the
    // player is taken, and its number 9 becomes the text "9".
    EXPECT_EQ(digest[2].subjectId, std::optional<std::string>{"9"});
    EXPECT_EQ(digest[1].subjectId, std::nullopt);
    // A QVariantMap gives an invalid value for a missing key, and that is null as well, so this
    // holds whether the key is there or not.
    EXPECT_TRUE(digest[1].toVariantMap().value("subjectId").isNull());
    EXPECT_TRUE(recentActionDigest({}, QTimeZone::utc()).empty());
}

TEST(LiveTaggingEvents, ALineUpGridChoosesTheCockpitAndNonEmptyControlsOfferTheEventsSurface)
{
    struct Case
    {
        const char *manifest;
        bool cockpit;
        bool controls;
    };
    const Case cases[] = {
        {R"({"widgets":[{"type":"LineupGrid"}],"operator_controls":[{"id":"goal"}]})", true, true},
        {R"({"widgets":[{"type":"score"},{"type":"lineup_grid"}]})", true, false},
        {R"({"operator_controls":[{"id":"goal","kind":"emit_action"}]})", false, true},
        // A widget type differs in case; elements that are no objects choose nothing.
        {R"({"widgets":[{"type":"lineupgrid"},"lineup_grid",["LineupGrid"]]})", false, false},
        {R"({"widgets":{"type":"lineup_grid"},"operator_controls":[]})", false, false},
        {R"({"widgets":[{"type":7}],"operator_controls":{"id":"goal"}})", false, false},
        {R"([{"type":"lineup_grid"}])", false, false},
        {"null", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.manifest);
        // The last row parses to a JSON null, which is a manifest with nothing in it; a view whose
        // manifest was never set is checked after the loop.
        const JsonValue manifest{nlohmann::ordered_json::parse(c.manifest)};
        EXPECT_EQ(wantsTrackingCockpit(manifest), c.cockpit);
        SportEngineView view;
        view.manifest = manifest;
        EXPECT_EQ(view.hasOperatorControls(), c.controls);
    }
    EXPECT_FALSE(SportEngineView{}.hasOperatorControls());
}

TEST(LiveTaggingEvents, OwnsNewActionsByOrganisationElseUserElseSession)
{
    struct Case
    {
        const char *name;
        // The outer optional says whether someone is signed in, the inner one whether they have an
        // organisation. In the table, std::nullopt leaves the outer one empty, while
        // std::optional<std::string>{} fills it with an empty inner one.
        std::optional<std::optional<std::string>> signedInWithOrg; // none: signed out
        bool repository;
        std::string owner;
    };
    const Case cases[] = {
        {"with an organisation", std::optional<std::string>{"org-1"}, true, "org-1"},
        {"without one", std::optional<std::string>{}, true, "user-1"},
        {"with an empty one", std::optional<std::string>{""}, true, "user-1"},
        {"signed out", std::nullopt, true, "session-1"},
        {"no account repository", std::optional<std::string>{"org-1"}, false, "session-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeAuthStateRepository auth;
        if (c.signedInWithOrg) {
            ServerAuthSession session;
            session.userId = "user-1";
            session.orgId = *c.signedInWithOrg;
            auth.setSession(session);
        }
        // An organisation id that is the empty string counts as none. The session's own id is the
        // last resort, both when signed out and when there is no repository to ask.
        EXPECT_EQ(liveEventOwnerId(c.repository ? &auth : nullptr, "session-1"), c.owner);
    }
}

TEST(LiveTaggingEvents, AsksForLiveTaggingInTheSessionScopeOfTheConnectedBox)
{
    struct Case
    {
        const char *name;
        bool contexts;
        std::optional<bool> allow; // none: no rule set
        std::optional<BoxDiscoveryStatus> box;
        bool answer;
        std::optional<std::string> recorderAsked;
    };
    // Without a context source the answer is yes, even though the rules of that row would deny;
    // with a source but no rules it is no. A box that still needs sign-in carries a recorder id
    // too, but only a connected one puts it into the scope.
    const Case cases[] = {
        {"no permission context", false, false, BoxDiscoveryConnected{"http://b", "rec-1"}, true,
         std::nullopt},
        {"no rule set", true, std::nullopt, std::nullopt, false, std::nullopt},
        {"no box", true, true, std::nullopt, true, std::nullopt},
        {"a box that needs sign-in", true, true, BoxDiscoveryNeedsAuth{"http://b", "rec-1"}, true,
         std::nullopt},
        {"a connected box", true, true, BoxDiscoveryConnected{"http://b", "rec-1"}, true, "rec-1"},
        {"denied", true, false, BoxDiscoveryConnected{"http://b", "rec-1"}, false, "rec-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SessionRights rights;
        if (c.contexts)
            rights.contexts = std::make_shared<FixedPermissionContextSource>();
        // Created in each round so that its record starts empty, but handed over only when the row
        // sets a rule.
        auto service = std::make_shared<RecordingPermissionService>(c.allow.value_or(false));
        if (c.allow)
            rights.rules = service;
        if (c.box) {
            auto box = std::make_shared<FakeBoxStateSource>();
            box->state.add(ZavroBoxState{*c.box, {}, {}});
            rights.box = box;
        }

        EXPECT_EQ(canLiveTagInSession(rights, "team-1"), c.answer);
        // The question is put only when both the contexts and the rules are there, so asked[0]
        // exists just in these rows.
        if (c.contexts && c.allow) {
            ASSERT_EQ(service->asked.size(), 1u);
            EXPECT_EQ(service->asked[0].first, Permission::LiveTagInSession);
            const PermissionScope expected = SessionScope{"team-1", c.recorderAsked};
            EXPECT_EQ(service->asked[0].second, expected);
        }
    }
}
