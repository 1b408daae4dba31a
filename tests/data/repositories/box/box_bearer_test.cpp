/*
 * Checks which boxes are handed the account's token, and how a box's reply to an admin token is
 * classed. The first test feeds boxUserToken a table of health reports and pins without any
 * network. The second sends real requests to a fake box on loopback and compares the outcome with
 * the scripted reply, a reply that comes too late and a closed port.
 */
#include "data/repositories/box/box_bearer.h"

#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/box/recorder_trust.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <map>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// Boxes pinned at the addresses they answered at.
class PinnedAt final : public RecorderTrust
{
public:
    explicit PinnedAt(std::map<std::string, std::string> addresses)
        : m_addresses(std::move(addresses))
    {}
    bool confirmsRecorder(const std::string &id) const override
    {
        return m_addresses.count(id) > 0;
    }
    std::optional<std::string> confirmedAddress(const std::string &id) const override
    {
        const auto it = m_addresses.find(id);
        // An address stored as an empty string is returned as such and not as none, so a box can
        // be confirmed without a usable address.
        return it == m_addresses.end() ? std::nullopt : std::optional(it->second);
    }

private:
    std::map<std::string, std::string> m_addresses;
};

// The id is fixed at box-1, the key the tests pin under, so only the address, mode and
// organisations decide the outcome.
RecorderHealth proBox(std::string url, std::vector<std::string> orgs)
{
    RecorderHealth health;
    health.recorderBaseUrl = std::move(url);
    health.recorderId = "box-1";
    health.mode = RecorderMode::Pro;
    health.authorizedOrgIds = std::move(orgs);
    return health;
}

} // namespace

TEST(BoxBearer, TheAccountsTokenGoesOnlyToAPinnedProBoxAtAPrivateNumericAddress)
{
    ServerAuthSession session;
    session.token = "account-jwt";
    session.orgId = "org-1";
    struct Case
    {
        const char *name;
        RecorderHealth health;
        /// Where the box was pinned; none when it was not.
        std::optional<std::string> pinnedAt;
        // Loopback is refused even for a pinned box unless this is set; tests need it because
        // their fake boxes listen there.
        bool loopbackSeam;
        bool getsToken;
    };
    auto community = proBox("http://192.168.8.20", {"org-1"});
    community.mode = RecorderMode::Community;
    // Most refused rows break one condition and keep the rest. Port 8081 against a pin at 8080
    // fails although id and host match, because the whole address is compared. A matching pin is
    // not enough either: a host name or a public address is refused even when it equals the pinned
    // one.
    const Case cases[] = {
        {"unpinned box claiming the account's organisation",
         proBox("http://192.168.8.20", {"org-1"}), std::nullopt, false, false},
        {"pinned box serving the organisation", proBox("http://192.168.8.20:8080", {"org-1"}),
         "http://192.168.8.20:8080", false, true},
        {"pinned box on an IPv6 unique-local address", proBox("http://[fd00::7]", {"org-1"}),
         "http://[fd00::7]", false, true},
        {"pinned box under a host name", proBox("http://zavro-box.local", {"org-1"}),
         "http://zavro-box.local", false, false},
        {"pinned box at a public address", proBox("http://8.8.8.8", {"org-1"}), "http://8.8.8.8",
         false, false},
        {"pinned box on loopback without the seam", proBox("http://127.0.0.1:8080", {"org-1"}),
         "http://127.0.0.1:8080", false, false},
        {"pinned box on loopback with the seam", proBox("http://127.0.0.1:8080", {"org-1"}),
         "http://127.0.0.1:8080", true, true},
        {"pinned box serving another organisation", proBox("http://192.168.8.20", {"org-2"}),
         "http://192.168.8.20", false, false},
        {"community box", community, "http://192.168.8.20", false, false},
        {"its id answering at another address", proBox("http://192.168.8.21", {"org-1"}),
         "http://192.168.8.20", false, false},
        {"its id answering at another port", proBox("http://192.168.8.20:8081", {"org-1"}),
         "http://192.168.8.20:8080", false, false},
        {"a pin that kept no address", proBox("http://192.168.8.20", {"org-1"}), "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> pins;
        // No value leaves the map empty, so the box counts as unpinned. An empty string still
        // makes an entry, which is the separate case of a pin without an address.
        if (c.pinnedAt)
            pins["box-1"] = *c.pinnedAt;
        const PinnedAt trust(pins);
        EXPECT_EQ(boxUserToken(c.health, &session, trust, c.loopbackSeam).has_value(), c.getsToken);
    }
    const PinnedAt pinned(std::map<std::string, std::string>{{"box-1", "http://192.168.8.20"}});
    // The box and its pin would earn the token here, so the missing session alone must withhold
    // it.
    EXPECT_EQ(boxUserToken(proBox("http://192.168.8.20", {"org-1"}), nullptr, pinned),
              std::nullopt);
}

TEST(BoxBearer, TheAdminTokenCheckTellsAcceptedRejectedAndUnreachableApart)
{
    FakeBox box;
    struct Case
    {
        const char *name;
        FakeReply reply;
        AdminTokenCheck check;
    };
    // A 500 says nothing about the token, so it counts as unreachable and not as rejected; only
    // the 401 condemns the token.
    const Case cases[] = {
        {"accepted", FakeReply{200, "OK", {{"content-type", "application/json"}}, "{}"},
         AdminTokenCheck::Accepted},
        {"rejected", FakeReply{401, "Unauthorized"}, AdminTokenCheck::Rejected},
        {"a server error", FakeReply{500, "Broken"}, AdminTokenCheck::Unreachable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        box.peer().script("/api/admin/info", c.reply);
        // The fake box is shared by all rows, so requests are counted from here. Exactly one more
        // means the check does not retry.
        const auto before = box.peer().requests().size();
        EXPECT_EQ(runTask(verifyBoxAdminToken(box.baseUrl(), "admin-1", 3s, true)), c.check);
        ASSERT_EQ(box.peer().requests().size(), before + 1);
        EXPECT_EQ(box.peer().requests().back().headers.at("authorization"), "Bearer admin-1");
    }
    FakeReply silent{200, "OK"};
    // The held reply would be a 200, so only the 50 ms timeout can turn the result into
    // unreachable.
    silent.hold = true;
    box.peer().script("/api/admin/info", silent);
    EXPECT_EQ(runTask(verifyBoxAdminToken(box.baseUrl(), "admin-1", 50ms, true)),
              AdminTokenCheck::Unreachable);
    // Let go only after the check has given up, so the late 200 cannot affect its result.
    box.peer().releaseHeld();
    // A closed port answers nothing at all.
    EXPECT_EQ(runTask(verifyBoxAdminToken("http://127.0.0.1:9", "admin-1", 3s, true)),
              AdminTokenCheck::Unreachable);
}
