/*
 * Checks the decisions RecorderIngress takes about incoming changes: how far a node's clock may
 * move past skipped changes, which parked keys lie at or below that point, what vector is
 * advertised, and which rights and types matter. The calls are static and work on values built in
 * memory, without an engine, a store or a network. Small helpers build clocks, changes and their
 * keys, so the delivery and the sets of handled keys share one key form. A frontier like the one
 * computed in the first test is the input of the hole and vector tests.
 */
#include "data/repositories/sync/recorder_ingress.h"

#include "data/repositories/sync/incoming_change.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/permissions/permission_context.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zavro;

namespace {

using Json = nlohmann::ordered_json;

// The middle value stays 0, so two clocks of one node differ by millis alone.
Hlc recorderIngressAt(std::int64_t millis, const char *node = "A")
{
    return Hlc{millis, 0, node};
}

// The node is part of the clock text and has no field of its own, so a change belongs to B purely
// through its hlc.
Json recorderIngressChange(std::int64_t millis, const std::string &document, const char *node = "A")
{
    return Json{{"hlc", recorderIngressAt(millis, node).toString()}, {"document_id", document}};
}

std::string recorderIngressKeyOf(const Json &c)
{
    return canonicalIngressKey(c);
}

// A node's frontier is its highest skipped clock before the first clock found in neither set.
// Applied clocks let the walk continue without setting the value: 1 applied, 2 skipped, 3 applied
// gives 2, not 3. With 1 and 3 skipped but 2 unhandled it stays at 1, and a node without such a
// skipped clock gets no entry.
TEST(RecorderIngress, TheFrontierStopsAtTheFirstClockLeftUnhandled)
{
    const auto c1 = recorderIngressChange(1, "d1");
    const auto c2 = recorderIngressChange(2, "d2");
    const auto c3 = recorderIngressChange(3, "d3");
    // Handled in the all-skipped case alone. In the other cases B is left open at its first clock,
    // which must neither add an entry for B nor hold A back.
    const auto b1 = recorderIngressChange(1, "e1", "B");
    struct Case
    {
        const char *name;
        std::set<std::string> committed;
        std::set<std::string> skipped;
        SkippedFrontier frontier;
    };
    const Case cases[] = {
        {"applied, skipped, applied",
         {recorderIngressKeyOf(c1), recorderIngressKeyOf(c3)},
         {recorderIngressKeyOf(c2)},
         {{"A", recorderIngressAt(2)}}},
        {"skipped, unhandled, skipped",
         {},
         {recorderIngressKeyOf(c1), recorderIngressKeyOf(c3)},
         {{"A", recorderIngressAt(1)}}},
        {"all skipped",
         {},
         {recorderIngressKeyOf(c1), recorderIngressKeyOf(c2), recorderIngressKeyOf(c3),
          recorderIngressKeyOf(b1)},
         {{"A", recorderIngressAt(3)}, {"B", recorderIngressAt(1, "B")}}},
        {"nothing skipped",
         {recorderIngressKeyOf(c1), recorderIngressKeyOf(c2), recorderIngressKeyOf(c3)},
         {},
         {}},
        {"first clock unhandled", {recorderIngressKeyOf(c2)}, {recorderIngressKeyOf(c3)}, {}},
    };
    // Clock 3 arrives before 1 and 2, so the result must not depend on delivery order. The last
    // element has an unreadable clock and must add no entry.
    const std::vector<Json> delivery = {c3, b1, c1, c2, Json{{"hlc", "bad"}, {"document_id", "x"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecorderIngress::skippedFrontier(delivery, c.committed, c.skipped), c.frontier);
    }
}

// The bound is inclusive and counts per node: with A at 5, clock 5 becomes a hole and clock 6 does
// not. B has no frontier entry, so even its clock 1 stays uncovered.
TEST(RecorderIngress, OnlyParkedKeysAtOrBelowTheirNodesFrontierBecomeHoles)
{
    const SkippedFrontier frontier = {{"A", recorderIngressAt(5)}};
    const auto covered = RecorderIngress::parkedHoleCoveredBy(
        recorderIngressKeyOf(recorderIngressChange(5, "d")), frontier);
    // Ends the test on an empty result, because the next check dereferences it.
    ASSERT_TRUE(covered.has_value());
    EXPECT_EQ(*covered, (SyncHole{recorderIngressAt(5).toString(), "d"}));
    EXPECT_FALSE(RecorderIngress::parkedHoleCoveredBy(
        recorderIngressKeyOf(recorderIngressChange(6, "d")), frontier));
    EXPECT_FALSE(RecorderIngress::parkedHoleCoveredBy(
        recorderIngressKeyOf(recorderIngressChange(1, "d", "B")), frontier));
    // The explicit length 5 keeps the NUL and the d behind it; from the bare literal the string
    // would end after bad. The text before the NUL is no clock, so there is no hole.
    EXPECT_FALSE(RecorderIngress::parkedHoleCoveredBy(std::string("bad\0d", 5), frontier));
}

// Neither side wins as a whole: A keeps the local 5 over 4, B takes the frontier's 4 over 3, and C
// is added although the local map lacks it.
TEST(RecorderIngress, TheAdvertisedVectorTakesTheHigherClockPerNode)
{
    const std::map<std::string, Hlc> local = {{"A", recorderIngressAt(5)},
                                              {"B", recorderIngressAt(3, "B")}};
    const SkippedFrontier frontier = {{"A", recorderIngressAt(4)},
                                      {"B", recorderIngressAt(4, "B")},
                                      {"C", recorderIngressAt(1, "C")}};
    const std::map<std::string, Hlc> expected = {{"A", recorderIngressAt(5)},
                                                 {"B", recorderIngressAt(4, "B")},
                                                 {"C", recorderIngressAt(1, "C")}};
    EXPECT_EQ(RecorderIngress::withSkippedFrontier(local, frontier), expected);
}

TEST(RecorderIngress, TheFingerprintFollowsEveryRightThatDecidesWhatIsParked)
{
    PermissionContext base;
    base.userId = "u1";
    EntityMembership member;
    member.entityId = "team_1";
    base.memberships = {member};
    base.ownRosterSlotIds = std::set<std::string>{"slot_1"};
    // Passes a null session, so a difference between two prints comes from the scope, the context
    // or the trust flag.
    const auto print = [](RecorderRelayScope scope, const PermissionContext &context,
                          bool trusted) {
        return RecorderIngress::rightsFingerprint(scope, &context, nullptr, trusted);
    };
    const auto reference = print(RecorderRelayScope::Pro, base, true);
    EXPECT_EQ(reference.size(), 16u);
    EXPECT_EQ(reference.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The same rights must print the same text again, or the comparisons below would prove
    // nothing.
    EXPECT_EQ(reference, print(RecorderRelayScope::Pro, base, true));

    // The variants start from a copy of base or from base itself and differ from the reference in
    // one input, so a failure names the right that was left out.
    auto otherSlots = base;
    otherSlots.ownRosterSlotIds = std::set<std::string>{"slot_2"};
    auto admin = base;
    admin.boxAdminEntities = {"team_1"};
    auto tagger = base;
    tagger.memberships.front().canTag = true;
    const std::pair<const char *, std::string> variants[] = {
        {"other roster slots", print(RecorderRelayScope::Pro, otherSlots, true)},
        {"untrusted box", print(RecorderRelayScope::Pro, base, false)},
        {"community scope", print(RecorderRelayScope::Community, base, true)},
        {"box admin", print(RecorderRelayScope::Pro, admin, true)},
        {"tagging right", print(RecorderRelayScope::Pro, tagger, true)},
    };
    for (const auto &[name, fingerprint] : variants)
        EXPECT_NE(fingerprint, reference) << name;

    // Without a context the session names the user and memberships.
    ServerAuthSession session;
    session.userId = "u1";
    session.entityMemberships = {member};
    EXPECT_NE(RecorderIngress::rightsFingerprint(RecorderRelayScope::Pro, nullptr, &session, true),
              RecorderIngress::rightsFingerprint(RecorderRelayScope::Pro, nullptr, nullptr, true));
}

// The three answers are independent of each other: tag_category is both pro-only and admin-only,
// entity is admin-only without being pro-only, and session is none of the three.
TEST(RecorderIngress, TypesAreParkedSkippedOrHeldByWhatTheBoxMayRelay)
{
    struct Case
    {
        const char *type;
        bool proOnly;
        bool neverRelayed;
        bool adminOnly;
    };
    const Case cases[] = {
        {"session", false, false, false},
        {"entity", false, false, true},
        {"scene", true, false, false},
        {"session_action", true, false, false},
        {"collection", true, false, false},
        {"tag_category", true, false, true},
        {"scene_tag_definition", true, false, true},
        {"tactics_board", true, false, false},
        {"roster_slot", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(RecorderIngress::isProOnlyType(c.type), c.proOnly);
        EXPECT_EQ(RecorderIngress::isNeverRelayedType(c.type), c.neverRelayed);
        EXPECT_EQ(RecorderIngress::isAdminOnlyType(c.type), c.adminOnly);
    }
}

} // namespace
