/*
 * Drives RosterClaimApi and MyProfileApi through real HTTP requests to a fake cloud, and checks
 * how statuses, credentials and bodies are handled on the way out and back. A test scripts an
 * answer for a path, runs one client call to its end with runTask, then looks at the returned
 * variant or at the request the fake recorded. Both clients ask the same token source at call
 * time, so changing ClaimCloud::token signs the caller in or out between calls. The JSON readers
 * are static and are also tested directly, without a request.
 */
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "core/log/log_hub.h"
#include "data/services/remote/http_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zavro::test {
namespace {

// Thirty-two characters is a length the client accepts as a claim token; a token of 31 is refused
// further down before a request is made.
const std::string claimToken(32, 'A');
const std::string claimBase = "/api/v1/claim/" + claimToken;

const char *previewBody =
    R"({"data":{"org":{"id":"o1","name":"TSV"},"entity":{"id":"e1","name":"A-Jugend"},
    "unclaimedSlots":[{"id":"s1","name":"Lea","number":"7"}],"selfRegistration":"open"}})";
const char *claimBody = R"({"data":{"rosterSlotId":"s1","entityId":"e1","personId":"p1"}})";

// Turns success into nullopt, so one optional comparison covers both outcomes: a 200 compares
// equal to an expected nullopt, a 404 to its reason.
std::optional<RosterClaimErrorReason> reasonOf(const auto &result)
{
    if (const auto *err = std::get_if<ClaimApiErr>(&result))
        return err->reason;
    return std::nullopt;
}

/// Both clients against a fake cloud API on 127.0.0.1, with a token the test can take away.
struct ClaimCloud
{
    // The peer is already listening here because cloud is declared before the other members. The
    // token callback keeps a pointer to this object, so a ClaimCloud has to stay where it was
    // built for as long as its clients are used.
    ClaimCloud()
    {
        http = rosterApiHttpClient(cloud.baseUrl()).value();
        const auto tokens = [this]() -> QCoro::Task<std::optional<std::string>> {
            // A copy: QCoro moves from what co_return names.
            auto copy = token;
            co_return copy;
        };
        claims = std::make_unique<RosterClaimApi>(http, tokens);
        profile = std::make_unique<MyProfileApi>(tokens, http);
    }
    // Searches from the newest request back and compares the whole path, so claimBase does not
    // match claimBase + "/select-slot". Gives null when nothing was sent to the path. Use the
    // pointer before sending more requests, since it refers to an entry in the peer's record.
    const RecordedRequest *last(const std::string &path) const
    {
        for (auto it = cloud.requests().rbegin(); it != cloud.requests().rend(); ++it)
            if (it->path() == path)
                return &*it;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the clients go first and the peer they talk to
    // goes last. Keep it at the top.
    FakeHttpPeer cloud;
    std::shared_ptr<HttpClient> http;
    // Read again for each token lookup. An empty string and nullopt both count as signed out.
    std::optional<std::string> token = "access-1";
    std::unique_ptr<RosterClaimApi> claims;
    std::unique_ptr<MyProfileApi> profile;
};

} // namespace

// One table for both clients, because the same status means different things per operation. Each
// row scripts the operation's path, makes the call and compares the reason, with nullopt standing
// for success.
TEST(RosterClaimApi, MapsTheStatusesOfEachOperation)
{
    using R = RosterClaimErrorReason;
    enum class Op { lookup, select, selfRegister, unlink, mySlots };
    struct Case
    {
        Op op;
        int status;
        std::optional<R> reason;
    };
    // 404 is tokenInvalid where the path carries a claim token, but slotNotFound for unlink. 201
    // succeeds only for selfRegister, 403 has a reason of its own only there, and 409 only for
    // select; elsewhere these fall to unknown. The 5xx rows all give network.
    const Case cases[] = {
        {Op::lookup, 200, std::nullopt},
        {Op::lookup, 404, R::tokenInvalid},
        {Op::lookup, 410, R::unknown},
        {Op::lookup, 403, R::unknown},
        {Op::lookup, 503, R::network},
        {Op::select, 200, std::nullopt},
        {Op::select, 201, R::unknown},
        {Op::select, 404, R::tokenInvalid},
        {Op::select, 409, R::slotAlreadyClaimed},
        {Op::select, 401, R::notAuthenticated},
        {Op::select, 500, R::network},
        {Op::selfRegister, 200, std::nullopt},
        {Op::selfRegister, 201, std::nullopt},
        {Op::selfRegister, 401, R::notAuthenticated},
        {Op::selfRegister, 403, R::selfRegistrationDisabled},
        {Op::selfRegister, 404, R::tokenInvalid},
        {Op::selfRegister, 409, R::unknown},
        {Op::unlink, 200, std::nullopt},
        {Op::unlink, 404, R::slotNotFound},
        {Op::unlink, 409, R::unknown},
        {Op::unlink, 502, R::network},
        {Op::mySlots, 200, std::nullopt},
        {Op::mySlots, 401, R::notAuthenticated},
        {Op::mySlots, 403, R::unknown},
        {Op::mySlots, 500, R::network},
    };
    // One world serves all rows, so a later script for a path has to replace the earlier one: the
    // lookup rows reuse claimBase five times.
    ClaimCloud world;
    for (const auto &c : cases) {
        // Names the failing row by the operation's position in Op and its status, so "1 409" is
        // select answered with 409.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " " + std::to_string(c.status));
        std::optional<R> reason;
        switch (c.op) {
        case Op::lookup:
            // The body is a valid preview even for the failing statuses, so the result depends on
            // the status alone.
            world.cloud.scriptJson(claimBase, c.status, previewBody);
            reason = reasonOf(runTask(world.claims->lookup(claimToken)));
            break;
        case Op::select:
            world.cloud.scriptJson(claimBase + "/select-slot", c.status, claimBody);
            reason = reasonOf(runTask(world.claims->selectSlot("s1", claimToken)));
            break;
        case Op::selfRegister:
            world.cloud.scriptJson(claimBase + "/self-register", c.status, claimBody);
            reason = reasonOf(runTask(world.claims->selfRegister("Lea", "", "", claimToken)));
            break;
        case Op::unlink:
            world.cloud.scriptJson("/api/v1/roster-slots/s1/unlink", c.status, "{}");
            reason = reasonOf(runTask(world.claims->unlink("s1")));
            break;
        case Op::mySlots:
            // An empty list is a good answer: having no slots is not an error.
            world.cloud.scriptJson("/api/v1/persons/me/roster-slots", c.status, R"({"data":[]})");
            reason = reasonOf(runTask(world.profile->mySlots()));
            break;
        }
        EXPECT_EQ(reason, c.reason);
    }
}

// Checks the requests themselves rather than the results: which of them carry the bearer, and
// which fields end up in each body.
TEST(RosterClaimApi, SendsTheBearerOnlyWhereItBelongsAndTheBodiesAsSpecified)
{
    ClaimCloud world;
    world.cloud.scriptJson(claimBase, 200, previewBody);
    world.cloud.scriptJson(claimBase + "/select-slot", 200, claimBody);
    world.cloud.scriptJson(claimBase + "/self-register", 201, claimBody);
    runTask(world.claims->lookup(claimToken));
    runTask(world.claims->selectSlot("s1", claimToken));
    runTask(world.claims->selfRegister("Lea", "", "", claimToken));
    // Same call with number and position filled in. Empty strings are left out of the body, so the
    // first registration sends only the name.
    runTask(world.claims->selfRegister("Lea", "7", "Tor", claimToken));

    // The preview is public: no credentials, also while someone is signed in.
    EXPECT_EQ(world.last(claimBase)->headers.count("authorization"), 0u);
    const auto *select = world.last(claimBase + "/select-slot");
    EXPECT_EQ(select->headers.at("authorization"), "Bearer access-1");
    // Compared as parsed JSON, so key order and spacing do not matter. The claim token travels in
    // the path and is not repeated in the body.
    EXPECT_EQ(nlohmann::json::parse(select->body.toStdString()),
              nlohmann::json::parse(R"({"roster_slot_id":"s1"})"));
    // Both registrations went to the same path, where last() would find only the second, so the
    // whole record is walked in sending order.
    const auto &registrations = world.cloud.requests();
    std::vector<nlohmann::json> bodies;
    for (const auto &request : registrations)
        if (request.path() == claimBase + "/self-register")
            bodies.push_back(nlohmann::json::parse(request.body.toStdString()));
    // Has to stop the test on failure, because the next lines index into bodies.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], nlohmann::json::parse(R"({"name":"Lea"})"));
    EXPECT_EQ(bodies[1], nlohmann::json::parse(R"({"name":"Lea","number":"7","position":"Tor"})"));
}

TEST(RosterClaimApi, WithoutATokenOrWithAMalformedIdNothingIsSent)
{
    ClaimCloud world;
    // An empty token must be treated like a missing one, otherwise a request would go out with a
    // bearer that has no value.
    world.token = std::string();
    EXPECT_EQ(reasonOf(runTask(world.claims->selectSlot("s1", claimToken))),
              RosterClaimErrorReason::notAuthenticated);
    EXPECT_EQ(reasonOf(runTask(world.claims->selfRegister("Lea", "", "", claimToken))),
              RosterClaimErrorReason::notAuthenticated);
    EXPECT_EQ(reasonOf(runTask(world.claims->unlink("s1"))),
              RosterClaimErrorReason::notAuthenticated);
    world.token = std::nullopt;
    EXPECT_EQ(reasonOf(runTask(world.profile->mySlots())),
              RosterClaimErrorReason::notAuthenticated);

    // Signed in again, so the refusals below can only come from the argument checks and not from
    // the missing token.
    world.token = "access-1";
    // A token that is no claim token, or a slot id that would leave its segment, never reaches a
    // path.
    EXPECT_EQ(reasonOf(runTask(world.claims->lookup(std::string(31, 'A')))),
              RosterClaimErrorReason::tokenInvalid);
    // Begins with a well-formed token, which shows that the whole string is checked and not just
    // its first 32 characters.
    EXPECT_EQ(reasonOf(runTask(world.claims->lookup(claimToken + "/../x"))),
              RosterClaimErrorReason::tokenInvalid);
    // A malformed slot id gets the same reason as a slot the server does not know, so callers have
    // one case to handle.
    EXPECT_EQ(reasonOf(runTask(world.claims->unlink("../persons"))),
              RosterClaimErrorReason::slotNotFound);
    // Covers the seven calls above: four without a token and three with a malformed argument.
    EXPECT_EQ(world.cloud.totalRequests(), 0);

    // A space does not make an id malformed. It is percent-encoded and stays within its segment,
    // so "a b" is requested as a%20b.
    world.cloud.scriptJson("/api/v1/roster-slots/a%20b/unlink", 200, "{}");
    EXPECT_EQ(reasonOf(runTask(world.claims->unlink("a b"))), std::nullopt);
}

TEST(RosterClaimApi, LogsTransportFailuresWithoutTheClaimToken)
{
    ClaimCloud world;
    std::vector<std::string> logged;
    // Joins message and exception text, since the request path contains the claim token and an
    // error text could repeat it. The subscription is declared after the vector it fills and so
    // ends before the vector is destroyed.
    auto logs = LogHub::instance().records().listen([&](const LogRecord &record) {
        logged.push_back(record.message + (record.exception ? record.exception->text : ""));
    });
    world.cloud.script(claimBase, FakeReply{503});
    EXPECT_EQ(reasonOf(runTask(world.claims->lookup(claimToken))), RosterClaimErrorReason::network);
    ASSERT_FALSE(logged.empty());
    bool warned = false;
    for (const auto &line : logged) {
        EXPECT_EQ(line.find(claimToken), std::string::npos) << line;
        // One line with this text is enough, while the token must be absent from all of them.
        warned = warned || line.find("lookup failed") != std::string::npos;
    }
    EXPECT_TRUE(warned);
}

TEST(RosterClaimApi, ReadsPreviewsLeniently)
{
    struct Case
    {
        const char *data;
        std::optional<std::vector<std::string>> taken;
        SelfRegistrationMode mode;
        std::optional<int> count;
    };
    // Number 7 becomes "7", the empty entry is dropped and 5.7 is cut to 5. Modes are
    // case-sensitive, so "Open" reads as off, as does a missing mode. A count of 0 is kept apart
    // from a missing count, and "07" and " 7 " are taken over untrimmed.
    const Case cases[] = {
        {R"("takenNumbers":[7,""],"selfRegistration":"open","rosterSlotCount":5.7)",
         std::vector<std::string>{"7"}, SelfRegistrationMode::open, 5},
        {R"("selfRegistration":"Open")", std::vector<std::string>{}, SelfRegistrationMode::off,
         std::nullopt},
        {R"("selfRegistration":"approval","rosterSlotCount":0)", std::vector<std::string>{},
         SelfRegistrationMode::approval, 0},
        {R"("takenNumbers":["07"," 7 "])", std::vector<std::string>{"07", " 7 "},
         SelfRegistrationMode::off, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        // The org has a numeric id and no name in each case, which has to read as "3" and an empty
        // string.
        const auto body =
            std::string(R"({"data":{"org":{"id":3},"entity":{"id":"e1","name":"A"},)") + c.data +
            "}}";
        const auto preview = RosterClaimApi::previewFrom(QByteArray::fromStdString(body));
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->takenNumbers, c.taken);
        EXPECT_EQ(preview->selfRegistration, c.mode);
        EXPECT_EQ(preview->rosterSlotCount, c.count);
        EXPECT_EQ(preview->org, (ClaimOrg{"3", ""}));
    }
    // The entry "x" is not an object and is skipped. A missing id becomes an empty string, while a
    // missing name or number stays nullopt.
    const auto slots = RosterClaimApi::previewFrom(
        R"({"data":{"org":{},"entity":{},"unclaimedSlots":[{"id":12,"number":"10"},"x",{"name":"Ben"}]}})");
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->unclaimedSlots,
              (std::vector<UnclaimedSlot>{{"12", std::nullopt, "10", std::nullopt},
                                          {"", "Ben", std::nullopt, std::nullopt}}));
    // Answers of another shape are refused as a whole rather than read half.
    EXPECT_FALSE(RosterClaimApi::previewFrom(R"({"data":{"org":{}}})"));
    // A numeric id is converted, but a numeric name makes the whole preview unreadable.
    EXPECT_FALSE(RosterClaimApi::previewFrom(
        R"({"data":{"org":{},"entity":{},"unclaimedSlots":[{"id":"s","name":7}]}})"));

    // Numeric ids are converted to strings, and a missing approvalState means approved.
    const auto result = RosterClaimApi::claimResultFrom(
        R"({"data":{"rosterSlotId":5,"entityId":"e1","personId":9,"number":"4"}})");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result,
              (ClaimResult{"5", "e1", "9", "4", std::nullopt, RosterSlotApprovalState::approved}));
    EXPECT_EQ(RosterClaimApi::claimResultFrom(R"({"data":{"approvalState":"pending_approval"}})")
                  ->approvalState,
              RosterSlotApprovalState::pendingApproval);
    // Unlike a preview, a claim answer without data is still read, with empty ids.
    EXPECT_EQ(RosterClaimApi::claimResultFrom("{}")->rosterSlotId, "");
}

TEST(MyProfileApi, ReadsTheSlotsWithTheirDerivedViews)
{
    ClaimCloud world;
    // The trailing 4 is no object and is dropped, leaving three slots. Slot a has no approvalState
    // and so counts as approved: it alone appears in slotIds(), while b makes hasPendingSlots()
    // true.
    world.cloud.scriptJson("/api/v1/persons/me/roster-slots", 200,
                           R"({"data":[{"id":"a","entityId":"e1","entityName":"A-Jugend"},
                                       {"id":"b","approvalState":"pending_approval"},
                                       {"id":"c","approvalState":"rejected"}, 4]})");
    const auto result = runTask(world.profile->mySlots());
    const auto *ok = std::get_if<ClaimApiOk<MyRosterSnapshot>>(&result);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->value.slots.size(), 3u);
    EXPECT_EQ(ok->value.slotIds(), std::set<std::string>{"a"});
    EXPECT_TRUE(ok->value.hasPendingSlots());
    EXPECT_EQ(ok->value.slots[0].entityName, "A-Jugend");
    EXPECT_EQ(world.last("/api/v1/persons/me/roster-slots")->headers.at("authorization"),
              "Bearer access-1");

    // An empty body with status 200 is a success, but data that is not a list is refused as
    // unknown.
    world.cloud.scriptJson("/api/v1/persons/me/roster-slots", 200, "");
    const auto empty = runTask(world.profile->mySlots());
    ASSERT_TRUE(std::get_if<ClaimApiOk<MyRosterSnapshot>>(&empty));
    world.cloud.scriptJson("/api/v1/persons/me/roster-slots", 200, R"({"data":"x"})");
    EXPECT_EQ(reasonOf(runTask(world.profile->mySlots())), RosterClaimErrorReason::unknown);
}

} // namespace zavro::test
