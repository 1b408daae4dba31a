/*
 * Checks when a device registers itself with the cloud and what it sends. A fake session and a
 * fake online state drive the coordinator, which sends through the real registration code to a
 * scripted fake cloud; results are read from the coordinator's log lines and from the requests
 * received. Two sessions are in play: the one in the fake decides who is signed in, the stored one
 * supplies the token. Registration is asynchronous, so the tests wait for the coordinator to go
 * idle before they read results.
 */
#include "data/repositories/server/device_registration_coordinator.h"

#include "tests/data/repositories/server/server_repo_fixture.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_online_state_repository.h"

#include "data/repositories/server/device_registration_repo.h"

#include <nlohmann/json.hpp>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

constexpr const char *devicesPath = "/api/v1/devices";

/// The coordinator over the real registration request to the fake cloud, on a clock the test
/// moves. The stored session is account A's, so every request carries A's token.
class DeviceRegistrationCoordinatorTest : public ServerRepoTest
{
public:
    DeviceRegistrationCoordinatorTest()
    {
        EXPECT_TRUE(signIn(accountA()));
        // Shares the repository without owning it: the deleter does nothing, so m_repo keeps the
        // object and has to outlive every copy of this pointer.
        m_server = std::shared_ptr<ServerRepoImpl>(m_repo.get(), [](ServerRepoImpl *) {});
        m_devices = std::make_shared<DeviceRegistrationRepo>(
            m_server, [this](std::optional<std::string> token) {
                return ZavroServerConnection::create(m_cloudUrl, &m_globals, std::move(token));
            });
        m_cloud.script(devicesPath, FakeReply{204});
    }

    // Builds a new coordinator on the current clock, session and online state and waits for it to
    // go idle, so a registration caused by a user already signed in is complete on return.
    void startCoordinator(std::string reportedName = "Team laptop")
    {
        DeviceRegistrationCoordinator::Seams seams;
        seams.now = [this] { return m_now; };
        seams.lookUpDeviceName = [name = std::move(reportedName)]() -> Result<std::string> {
            return name;
        };
        m_coordinator = std::make_unique<DeviceRegistrationCoordinator>(
            m_auth, "install_secret_1", "device_0123456789ab", m_online,
            [devices = m_devices](std::string secret, std::string name, std::string node) {
                return devices->registerDevice(std::move(secret), std::move(name), std::move(node));
            },
            std::move(seams));
        m_coordinator->start();
        settle();
    }
    void settle()
    {
        ASSERT_TRUE(runUntil([this] { return m_coordinator->isIdle(); }));
    }
    // The default token differs from the stored cloud_token_a, so a request shows which of the two
    // sessions its token came from.
    static ServerAuthSession user(const std::string &id, const std::string &token = "tok_1")
    {
        ServerAuthSession session;
        session.userId = id;
        session.token = token;
        return session;
    }
    static OnlineState reachable(bool cloud)
    {
        auto state = FakeOnlineStateRepository::online();
        state.serverReachable = cloud;
        return state;
    }
    // Turns each log line of the coordinator into the reason between its first parentheses, with
    // "failed " in front when the line contains that word: a line with "(signed_in)" gives
    // "signed_in". Each line counts as one registration, so a further log message would add an
    // entry, and one without parentheses would come back whole.
    std::vector<std::string> registeredReasons()
    {
        std::vector<std::string> reasons;
        for (const auto &line : logLines("DeviceRegistrationCoordinator")) {
            const auto open = line.find('(');
            reasons.push_back((line.find("failed") != std::string::npos ? "failed " : "") +
                              line.substr(open + 1, line.find(')', open) - open - 1));
        }
        return reasons;
    }

    std::shared_ptr<ServerRepoImpl> m_server;
    std::shared_ptr<DeviceRegistrationRepo> m_devices;
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeOnlineStateRepository> m_online =
        std::make_shared<FakeOnlineStateRepository>(reachable(false));
    // Not reset between the cases of a test; they only add hours to it, so only differences
    // matter.
    std::chrono::system_clock::time_point m_now{std::chrono::seconds{1893456000}};
    std::unique_ptr<DeviceRegistrationCoordinator> m_coordinator;
};

TEST_F(DeviceRegistrationCoordinatorTest, RegistersAtSignInAndOtherwiseOnlyAfterTwelveHours)
{
    struct Step
    {
        enum What { SignIn, Rotate, SignOut, CloudUp, CloudDown, Wait, Fail } what;
        std::string arg = {};
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::string> reasons;
    };
    // All cases begin with the cloud unreachable, yet a sign-in registers at once. A success then
    // holds off token rotations and a returning cloud: after 11 h a rotation gives nothing, after
    // 13 h it gives token_rotated. A failure does not start that wait, and a different user does
    // not inherit it.
    const Case cases[] = {
        {"signed in at start", {{Step::SignIn, "a"}}, {"signed_in"}},
        {"rotation within 12 h",
         {{Step::SignIn, "a"}, {Step::Wait, "11"}, {Step::Rotate}},
         {"signed_in"}},
        {"rotation after 13 h",
         {{Step::SignIn, "a"}, {Step::Wait, "13"}, {Step::Rotate}},
         {"signed_in", "token_rotated"}},
        {"cloud back while signed out", {{Step::CloudUp}}, {}},
        {"cloud back after a failed sign-in registration",
         {{Step::Fail}, {Step::SignIn, "a"}, {Step::CloudUp}},
         {"failed signed_in", "server_reachable"}},
        {"cloud back soon after a success",
         {{Step::SignIn, "a"},
          {Step::CloudUp},
          {Step::CloudDown},
          {Step::Wait, "1"},
          {Step::CloudUp}},
         {"signed_in"}},
        {"another user", {{Step::SignIn, "a"}, {Step::SignIn, "b"}}, {"signed_in", "signed_in"}},
        {"cloud back after a sign-out",
         {{Step::SignIn, "a"}, {Step::SignOut}, {Step::Wait, "13"}, {Step::CloudUp}},
         {"signed_in"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log history is reached through one shared instance, so lines of the previous case
        // would otherwise be counted again.
        LogHub::instance().clearHistory();
        m_auth->setSession(std::nullopt);
        m_online->set(reachable(false));
        m_cloud.script(devicesPath, FakeReply{204});
        startCoordinator();
        int token = 1;
        for (const auto &step : c.steps) {
            switch (step.what) {
            case Step::SignIn: m_auth->setSession(user(step.arg)); break;
            // Keeps the user and changes only the token, first from tok_1 to tok_2, so it must
            // follow a SignIn step that supplies the user.
            case Step::Rotate: {
                auto rotated = user(m_auth->current()->session.userId);
                rotated.token = "tok_" + std::to_string(++token);
                m_auth->setSession(rotated);
                break;
            }
            case Step::SignOut: m_auth->setSession(std::nullopt); break;
            case Step::CloudUp: m_online->set(reachable(true)); break;
            case Step::CloudDown: m_online->set(reachable(false)); break;
            case Step::Wait: m_now += std::chrono::hours{std::stoi(step.arg)}; break;
            // Only the next request fails; the one after it succeeds, so the new attempt on
            // CloudUp goes through.
            case Step::Fail:
                m_cloud.scriptSequence(devicesPath, {FakeReply{500}, FakeReply{204}});
                break;
            }
            settle();
        }
        EXPECT_EQ(registeredReasons(), c.reasons);
        // Drops the coordinator before the next case changes the session and online state it
        // follows.
        m_coordinator.reset();
    }
}

TEST_F(DeviceRegistrationCoordinatorTest, SendsTheInstallationWithItsNameCutOrDefaulted)
{
    struct Case
    {
        std::string reported;
        std::string sent;
    };
    // The name is trimmed, replaced when blank, and cut to 255 bytes, not characters.
    const Case cases[] = {
        {"  Team laptop\n", "Team laptop"},
        {" \t ", "Zavro macos"},
        {std::string(300, 'x'), std::string(255, 'x')},
        // A cut never splits a character: 254 bytes of 'x' and a two-byte 'ä' keep only the x.
        {std::string(254, 'x') + "\xc3\xa4", std::string(254, 'x')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeviceRegistrationCoordinator::deviceNameFrom(c.reported), c.sent);

    m_auth->setSession(user("user_a"));
    startCoordinator(std::string(300, 'n'));
    ASSERT_EQ(m_cloud.requestCount(devicesPath), 1);
    const auto &request = m_cloud.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer cloud_token_a");
    const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
    EXPECT_EQ(body, (nlohmann::ordered_json{{"node_id", "device_0123456789ab"},
                                            {"install_secret", "install_secret_1"},
                                            {"name", std::string(255, 'n')},
                                            {"platform", "macos"}}));
    // The secret goes out in the body above but has to stay out of the log.
    for (const auto &line : logLines("DeviceRegistrationCoordinator"))
        EXPECT_EQ(line.find("install_secret_1"), std::string::npos) << line;
}

TEST_F(DeviceRegistrationCoordinatorTest, ARegistrationAnsweredAfterASwitchOfUserCountsForNobody)
{
    m_auth->setSession(user("user_a"));
    startCoordinator();
    auto held = FakeReply{204};
    held.hold = true;
    // The answers go in turn to A's rotation, which is held, to B's sign-in, and to B's new
    // attempt when the cloud is back.
    m_cloud.scriptSequence(devicesPath, {held, FakeReply{500}, FakeReply{204}});
    m_now += 13h;
    m_auth->setSession(user("user_a", "tok_2"));
    // The count includes the registration at the start, so 2 means that the request to be held has
    // arrived.
    ASSERT_TRUE(runUntil([this] { return m_cloud.requestCount(devicesPath) == 2; }));
    // B signs in while A's rotation registration is in flight. A's success, answered after the
    // switch, must not mark B as registered: B's own registration fails, so the returning cloud
    // has to register B.
    m_auth->setSession(user("user_b"));
    m_cloud.releaseHeld();
    settle();
    m_online->set(reachable(true));
    settle();
    // A's late success is still logged as token_rotated; what it must not do is keep B from
    // registering on server_reachable.
    EXPECT_EQ(registeredReasons(),
              (std::vector<std::string>{"signed_in", "token_rotated", "failed signed_in",
                                        "server_reachable"}));
}

} // namespace
} // namespace zavro::test
