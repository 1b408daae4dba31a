/*
 * Follows an invitation link from the tap to the joined team: sign-up if needed, a preview, the
 * question to the user, the accepting POST, the refresh of rights and a German message. The
 * Invitations fixture hands the coordinator lambdas that record into its own fields, while HTTP
 * goes to a fake peer. Tests script the peer's answers, run a handling to its end and then read
 * the recorded prompts, messages, counters and requests. The sign-up callback, the server and
 * whether anyone can be asked are fixed when coordinator() is called, so they must be set before
 * it.
 */
#include "app/features/membership/invitation_deep_link_coordinator.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/hostile_json.h"
#include "tests/support/run_task.h"

#include "app/features/account/account_sheet_opener.h"
#include "app/shared/l10n/app_localizations.h"
#include "core/async/shared_outcome.h"
#include "core/log/log_hub.h"
#include "data/services/remote/http_client.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zavro::test {
namespace {

constexpr const char *invitation = "Inv1te42";
const std::string previewPath = std::string("/api/v1/invitations/") + invitation;
const std::string acceptPath = previewPath + "/accept";

/// What the user was asked.
struct Prompt
{
    std::string title;
    std::string message;
    bool operator==(const Prompt &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable prompts instead of raw
// bytes when a comparison fails.
void PrintTo(const Prompt &prompt, std::ostream *out)
{
    *out << prompt.title << " / " << prompt.message;
}

// The token given here is the one expected later in the Bearer header.
AuthState signedIn(std::string token)
{
    AuthState state;
    state.session.token = std::move(token);
    state.session.userId = "u1";
    return state;
}

/// The coordinator against a fake cloud API on 127.0.0.1, in German.
struct Invitations
{
    // Moving the result lets value() give up its unique_ptr, which cannot be copied.
    Invitations() : german(std::move(loadAppLocalizations("de")).value())
    {
        HttpClientOptions options;
        // The peer is a member and therefore already constructed when the body asks for its
        // address.
        options.baseUrl = cloud.baseUrl();
        http = HttpClient::create(options).value();
    }
    // The lambdas capture this, so the fixture must outlive the coordinator and stay where it is.
    // The sign-up callback and the server are copied now, whereas the auth state and the failure
    // switches are read at the moment of each call.
    std::unique_ptr<InvitationDeepLinkCoordinator> coordinator()
    {
        InvitationDeepLinkServices services;
        services.currentAuthState = [this] { return authState; };
        services.showSignUp = showSignUp;
        services.server = server;
        if (answersPrompts)
            services.confirmJoining = [this](std::string title,
                                             std::string message) -> QCoro::Task<bool> {
                // This lambda is not a coroutine itself: it records the prompt at once and returns
                // a task from wait or agree. A test can therefore see a prompt that is still
                // unanswered.
                prompts.push_back({std::move(title), std::move(message)});
                if (holdsAnswers) {
                    // One outcome is added per prompt, so heldAnswers[i] answers prompts[i] as
                    // long as holdsAnswers was set from the start.
                    heldAnswers.push_back(std::make_shared<SharedOutcome<bool>>());
                    return SharedOutcome<bool>::wait(heldAnswers.back());
                }
                return agree(*answersPrompts);
            };
        services.refreshMembership = [this]() -> QCoro::Task<> {
            // Counted before the possible throw, so a failed refresh shows up in the counter as
            // well.
            ++refreshes;
            if (refreshFails)
                throw std::runtime_error("token refresh failed");
            // The co_return makes the lambda a coroutine; the exception above then surfaces where
            // the task is awaited, not at the call.
            co_return;
        };
        services.afterJoining = [this] { ++wentHome; };
        services.showSnackBar = [this](std::string text) { snackBars.push_back(std::move(text)); };
        // Lends a pointer only; `german` keeps ownership.
        services.localizations = [this] { return german.get(); };
        return std::make_unique<InvitationDeepLinkCoordinator>(std::move(services), http);
    }

    FakeHttpPeer cloud;
    std::unique_ptr<AppLocalizations> german;
    std::shared_ptr<HttpClient> http;
    // Reset it to stand for a signed-out user.
    std::optional<AuthState> authState = signedIn("access-1");
    std::function<QCoro::Task<bool>()> showSignUp;
    std::shared_ptr<ServerRepo> server;
    /// How the user answers the question whether to join; none: nobody can be asked.
    std::optional<bool> answersPrompts = true;
    std::vector<Prompt> prompts;
    /// Each prompt waits for the test's answer in `heldAnswers`, as the user's dialog does.
    bool holdsAnswers = false;
    std::vector<std::shared_ptr<SharedOutcome<bool>>> heldAnswers;
    // A static coroutine keeps its own copy of the answer in its frame and depends on no lambda's
    // captures.
    static QCoro::Task<bool> agree(bool answer) { co_return answer; }
    bool refreshFails = false;
    int refreshes = 0;
    int wentHome = 0;
    std::vector<std::string> snackBars;
};

} // namespace

TEST(InvitationDeepLinkCoordinator, TellsEachAnswerOfTheCloudApart)
{
    struct Case
    {
        int status;
        std::string body;
        const char *snackBar;
        bool joined;
    };
    // Only status 200 counts as joined, and its body does not matter: text that is not JSON and a
    // deeply nested document join as well. The success codes 201 and 204 do not. 404 and 410 have
    // messages of their own, and the remaining failures share the general one.
    const std::vector<Case> cases{
        {200, R"({"status":"accepted"})", "Du bist der Mannschaft beigetreten.", true},
        {200, R"({"status":"already_redeemed"})", "Du bist der Mannschaft beigetreten.", true},
        {200, "not json", "Du bist der Mannschaft beigetreten.", true},
        {200, deepThenKey(), "Du bist der Mannschaft beigetreten.", true},
        {201, "{}", "Beitritt fehlgeschlagen.", false},
        {204, "", "Beitritt fehlgeschlagen.", false},
        {404, "{}", "Einladung nicht gefunden.", false},
        {410, "{}", "Einladung abgelaufen oder widerrufen.", false},
        {500, "{}", "Beitritt fehlgeschlagen.", false},
    };
    for (const auto &c : cases) {
        // A new fixture for each case keeps the counters at 0 or 1.
        Invitations f;
        f.cloud.scriptJson(acceptPath, c.status, c.body);
        auto coordinator = f.coordinator();
        runTask(coordinator->handle(invitation));
        EXPECT_EQ(f.snackBars, std::vector<std::string>{c.snackBar})
            << c.status << " " << c.body.substr(0, 40);
        EXPECT_EQ(f.wentHome, c.joined ? 1 : 0) << c.status;
        EXPECT_EQ(f.refreshes, c.joined ? 1 : 0) << c.status;
        // Stops the test here when nothing was sent, because back() on an empty list is undefined.
        ASSERT_EQ(f.cloud.requestCount(acceptPath), 1);
        // The preview request comes before the accepting one, so the latter is the last. The
        // preview has no scripted answer in this test, and the joining goes on regardless.
        const auto &request = f.cloud.requests().back();
        EXPECT_EQ(request.path(), acceptPath);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.at("authorization"), "Bearer access-1");
        // The invitation travels in the path alone.
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST(InvitationDeepLinkCoordinator, AFailedRefreshOrConnectionEndsInAMessage)
{
    Invitations f;
    // The cloud has already accepted when the refresh throws, so the user must still read that the
    // joining worked.
    f.refreshFails = true;
    f.cloud.scriptJson(acceptPath, 200, "{}");
    // The temporary coordinator lives until the end of the full expression, and runTask finishes
    // the handling within it.
    runTask(f.coordinator()->handle(invitation));
    EXPECT_EQ(f.snackBars, std::vector<std::string>{"Du bist der Mannschaft beigetreten."});

    // Nobody listens at the API any more.
    Invitations closed;
    HttpClientOptions options;
    options.baseUrl = "http://127.0.0.1:1";
    // The client is replaced before coordinator() is called, since it is passed on there.
    closed.http = HttpClient::create(options).value();
    runTask(closed.coordinator()->handle(invitation));
    EXPECT_EQ(closed.snackBars, std::vector<std::string>{"Beitritt fehlgeschlagen."});
    EXPECT_EQ(closed.wentHome, 0);
}

TEST(InvitationDeepLinkCoordinator, ASignedOutUserIsOfferedSignUpFirst)
{
    Invitations f;
    f.authState.reset();
    f.cloud.scriptJson(acceptPath, 200, "{}");
    int sheets = 0;
    f.showSignUp = [&sheets]() -> QCoro::Task<bool> {
        ++sheets;
        // False stands for a sheet closed without signing in: the handling ends without a message
        // and without even a preview request.
        co_return false;
    };
    runTask(f.coordinator()->handle(invitation));
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(f.snackBars.empty());
    EXPECT_EQ(f.cloud.totalRequests(), 0);

    // Without a sheet to await, the invitation is dropped the same way.
    f.showSignUp = nullptr;
    // A new coordinator is built because the previous one copied the old callback.
    runTask(f.coordinator()->handle(invitation));
    EXPECT_EQ(f.cloud.totalRequests(), 0);

    // Signed in through the sheet, but no stored session to read: it cannot go on.
    f.showSignUp = []() -> QCoro::Task<bool> { co_return true; };
    // The fixture's server is still null here, so there is nowhere to read the new session from,
    // even though the sheet reported success.
    runTask(f.coordinator()->handle(invitation));
    // A single message also proves that the two earlier rounds added none.
    EXPECT_EQ(f.snackBars, std::vector<std::string>{"Beitritt fehlgeschlagen."});
    EXPECT_EQ(f.cloud.totalRequests(), 0);
}

/// The login views' side of the account sheet: records the tab asked for and signs the user in.
class RecordingAccountSheet final : public AccountSheetOpener
{
public:
    explicit RecordingAccountSheet(FakeServerRepo &server) : m_server(server) {}
    QCoro::Task<bool> show(AccountMode initialMode) override
    {
        modes.push_back(initialMode);
        ServerAuthSession session;
        session.token = "access-2";
        session.userId = "u2";
        // Stored before the task completes: the coordinator reads the session from the server once
        // the sheet has returned true.
        m_server.storedSession = session;
        co_return true;
    }
    std::vector<AccountMode> modes;

private:
    // Held by reference, so the server must still exist whenever show is called.
    FakeServerRepo &m_server;
};

TEST(InvitationDeepLinkCoordinator, ASignedOutUserSignsUpInTheAccountSheetAndJoins)
{
    Invitations f;
    f.authState.reset();
    auto server = std::make_shared<FakeServerRepo>();
    // The same object serves the sheet, which writes the session, and the coordinator, which reads
    // it.
    f.server = server;
    auto sheet = std::make_shared<RecordingAccountSheet>(*server);
    f.showSignUp = invitationSignUp([sheet] { return sheet; });
    f.cloud.scriptJson(acceptPath, 200, "{}");
    std::string logText;
    // The subscription is kept in a variable and made before the handling, so that the whole run
    // is captured.
    auto logs = LogHub::instance().records().listen(
        [&logText](const LogRecord &record) { logText += record.message + '\n'; });
    runTask(f.coordinator()->handle(invitation));
    EXPECT_EQ(sheet->modes, std::vector<AccountMode>{AccountMode::signUp});
    ASSERT_EQ(f.cloud.requestCount(acceptPath), 1);
    // The fixture's authState is still empty, so this token can only come from the session the
    // sheet stored.
    EXPECT_EQ(f.cloud.requests().back().headers.at("authorization"), "Bearer access-2");
    EXPECT_EQ(f.snackBars, std::vector<std::string>{"Du bist der Mannschaft beigetreten."});
    EXPECT_EQ(f.wentHome, 1);
    // Neither the invitation nor the access token reaches a log.
    EXPECT_EQ(logText.find(invitation), std::string::npos) << logText;
    EXPECT_EQ(logText.find("access-2"), std::string::npos) << logText;

    // Without an opener (the login views not there) the invitation is dropped quietly.
    Invitations without;
    without.authState.reset();
    without.showSignUp = invitationSignUp([] { return std::shared_ptr<AccountSheetOpener>(); });
    runTask(without.coordinator()->handle(invitation));
    EXPECT_EQ(without.cloud.totalRequests(), 0);
    EXPECT_TRUE(without.snackBars.empty());
}

TEST(InvitationDeepLinkCoordinator, AsksWithTheTeamAndTheInviterAndJoinsOnlyWhenTheUserAgrees)
{
    const std::string preview =
        R"({"data":{"entity":{"id":"t1","name":"U17 Lions"},"inviter":{"name":"Jana Berg"}}})";
    const Prompt asked{"Mannschaft beitreten?",
                       "Jana Berg hat dich eingeladen, der Mannschaft U17 Lions beizutreten."};
    // One round agrees and one refuses; both see the same question, and the difference shows in
    // what follows it.
    for (const bool agrees : {true, false}) {
        SCOPED_TRACE(agrees);
        Invitations f;
        f.cloud.scriptJson(previewPath, 200, preview);
        f.cloud.scriptJson(acceptPath, 200, "{}");
        f.answersPrompts = agrees;
        runTask(f.coordinator()->handle(invitation));
        EXPECT_EQ(f.prompts, std::vector<Prompt>{asked});
        ASSERT_EQ(f.cloud.requestCount(previewPath), 1);
        // The preview is the first request. It already carries the user's token, before any
        // consent to join.
        const auto &request = f.cloud.requests().front();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.at("authorization"), "Bearer access-1");
        // A refusal sends no accepting request, and the message list below stays empty too: the
        // user knows what they chose.
        EXPECT_EQ(f.cloud.requestCount(acceptPath), agrees ? 1 : 0);
        EXPECT_EQ(f.wentHome, agrees ? 1 : 0);
        EXPECT_EQ(f.refreshes, agrees ? 1 : 0);
        EXPECT_EQ(f.snackBars, agrees
                                   ? std::vector<std::string>{"Du bist der Mannschaft beigetreten."}
                                   : std::vector<std::string>{});
    }

    // Where nobody can be asked, nobody joins.
    Invitations unasked;
    unasked.cloud.scriptJson(previewPath, 200, preview);
    unasked.cloud.scriptJson(acceptPath, 200, "{}");
    // With no value here, coordinator() leaves confirmJoining unset.
    unasked.answersPrompts.reset();
    runTask(unasked.coordinator()->handle(invitation));
    EXPECT_EQ(unasked.cloud.requestCount(acceptPath), 0);
    EXPECT_TRUE(unasked.snackBars.empty());
}

TEST(InvitationDeepLinkCoordinator, AsksWithWhatTheCloudTellsAndWithoutNamesWhenItTellsNothing)
{
    struct Case
    {
        const char *name;
        int status;
        std::string body;
        std::string message;
    };
    // In the odd names, the inviter is "%2 " plus 100 x, 103 characters in all. It is cut to 79
    // and an ellipsis, so 80 remain: 3 + 76 + 1. The team's trailing newline and tab disappear,
    // while its tags stay as literal text. The %1 and %2 inside the names must survive, which they
    // would not if one name were filled in and the result then searched for placeholders again. A
    // name that is not a string counts as missing.
    const std::vector<Case> cases{
        {"only the team", 200, R"({"data":{"entity":{"name":"U17"}}})",
         "Du wurdest eingeladen, der Mannschaft U17 beizutreten."},
        {"only the inviter", 200, R"({"data":{"inviter":{"name":"Jana"}}})",
         "Jana hat dich in eine Mannschaft eingeladen."},
        // Names are one line of plain text, shortened, and never filled in again.
        {"odd names", 200,
         R"({"data":{"entity":{"name":"%1 <b>Lions</b>\n\t"},"inviter":{"name":"%2 )" +
             std::string(100, 'x') + R"("}}})",
         "%2 " + std::string(76, 'x') +
             "… hat dich eingeladen, der Mannschaft %1 <b>Lions</b> beizutreten."},
        {"names of the wrong kind", 200, R"({"data":{"entity":{"name":7},"inviter":"Jana"}})",
         "Du wurdest in eine Mannschaft eingeladen."},
        {"no JSON", 200, "<html>", "Du wurdest in eine Mannschaft eingeladen."},
        {"not found", 404, "{}", "Du wurdest in eine Mannschaft eingeladen."},
        {"server error", 500, "{}", "Du wurdest in eine Mannschaft eingeladen."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Invitations f;
        f.cloud.scriptJson(previewPath, c.status, c.body);
        f.cloud.scriptJson(acceptPath, 200, "{}");
        runTask(f.coordinator()->handle(invitation));
        // Even a failed preview leads to exactly one question.
        ASSERT_EQ(f.prompts.size(), 1u);
        EXPECT_EQ(f.prompts[0].message, c.message);
        // The answer to the question decides, whatever the preview said.
        EXPECT_EQ(f.cloud.requestCount(acceptPath), 1);
    }
}

TEST(InvitationDeepLinkCoordinator, HandlesOneInvitationAtATimeInTheOrderTheLinksCame)
{
    Invitations f;
    f.holdsAnswers = true;
    const std::vector<std::string> tokens{"FirstInv1", "SecondInv2", "ThirdInv3", "FourthInv4",
                                          "FifthInv5"};
    for (const auto &token : tokens) {
        const auto path = std::string("/api/v1/invitations/") + token;
        // Each team is named after its token, so a prompt's text tells which link it belongs to.
        f.cloud.scriptJson(path, 200, R"({"data":{"entity":{"name":")" + token + R"("}}})");
        f.cloud.scriptJson(path + "/accept", 200, "{}");
    }
    const auto previews = [&](const std::string &token) {
        return f.cloud.requestCount(std::string("/api/v1/invitations/") + token);
    };
    const auto accepts = [&](const std::string &token) {
        return f.cloud.requestCount(std::string("/api/v1/invitations/") + token + "/accept");
    };
    // One coordinator takes all the links, because the line of waiting invitations belongs to it.
    auto coordinator = f.coordinator();
    // The tasks are kept without being awaited, so all five links arrive while the first is still
    // unanswered.
    std::vector<QCoro::Task<>> handlings;
    for (const auto &token : tokens)
        handlings.push_back(coordinator->handle(token));
    // The same link again while it is in line, and links past the line's length, are dropped.
    runTask(coordinator->handle("FirstInv1"));
    // The limit includes the invitation being handled: the first to the fourth fill it, and the
    // fifth finds no room.
    ASSERT_EQ(InvitationDeepLinkCoordinator::invitationsInLine, 4u);
    // A dropped link's task is finished at once, before any prompt has been answered.
    EXPECT_TRUE(handlings[4].isReady());

    ASSERT_TRUE(runUntil([&] { return f.prompts.size() == 1; }));
    EXPECT_EQ(f.prompts[0].message, "Du wurdest eingeladen, der Mannschaft FirstInv1 beizutreten.");
    EXPECT_EQ(previews("SecondInv2"), 0) << "the second link did not wait for the first answer";
    f.heldAnswers[0]->complete(true);
    ASSERT_TRUE(runUntil([&] { return f.prompts.size() == 2; }));
    // When the second question appears, the first invitation has already been accepted, so the
    // handlings do not overlap.
    EXPECT_EQ(accepts("FirstInv1"), 1);
    EXPECT_EQ(f.prompts[1].message,
              "Du wurdest eingeladen, der Mannschaft SecondInv2 beizutreten.");
    // A refusal moves the line on just as an acceptance does.
    f.heldAnswers[1]->complete(false);
    ASSERT_TRUE(runUntil([&] { return f.prompts.size() == 3; }));
    f.heldAnswers[2]->complete(false);
    ASSERT_TRUE(runUntil([&] { return f.prompts.size() == 4; }));
    f.heldAnswers[3]->complete(true);
    for (auto &handling : handlings)
        runTask(std::move(handling));
    EXPECT_EQ(accepts("SecondInv2") + accepts("ThirdInv3"), 0);
    EXPECT_EQ(accepts("FourthInv4"), 1);
    // The dropped link did not even cause a preview.
    EXPECT_EQ(previews("FifthInv5"), 0);
    EXPECT_EQ(f.prompts.size(), 4u);

    // Once its handling ended, a link is taken again.
    auto again = coordinator->handle("FirstInv1");
    // The fifth prompt belongs to the repeated first link, hence heldAnswers[4] below.
    ASSERT_TRUE(runUntil([&] { return f.prompts.size() == 5; }));
    f.heldAnswers[4]->complete(false);
    runTask(std::move(again));
}

TEST(InvitationDeepLinkCoordinator, RefusesATokenThatIsNoPathSegment)
{
    Invitations f;
    // Calls accept directly, without sign-in or question. The second token would change which path
    // is addressed if it were inserted as it stands, and the last one would leave the segment
    // empty.
    for (const char *token : {"abc", "../../x/accept", "has space1", ""}) {
        EXPECT_EQ(runTask(f.coordinator()->accept("access-1", token)), InvitationAcceptance::Error)
            << token;
    }
    // Counts over all four tokens: the refusal happens before anything is sent.
    EXPECT_EQ(f.cloud.totalRequests(), 0);
}

} // namespace zavro::test
