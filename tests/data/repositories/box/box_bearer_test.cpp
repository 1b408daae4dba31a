#include "data/repositories/box/box_bearer.h"

#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/box/recorder_trust.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <set>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

class PinnedIds final : public RecorderTrust
{
public:
    explicit PinnedIds(std::set<std::string> ids) : m_ids(std::move(ids)) {}
    bool confirmsRecorder(const std::string &id) const override { return m_ids.count(id) > 0; }

private:
    std::set<std::string> m_ids;
};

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
    const PinnedIds pinned({"box-1"});
    const PinnedIds nobody({});
    struct Case
    {
        const char *name;
        RecorderHealth health;
        const RecorderTrust &trust;
        bool loopbackSeam;
        bool getsToken;
    };
    auto community = proBox("http://192.168.8.20", {"org-1"});
    community.mode = RecorderMode::Community;
    const Case cases[] = {
        {"unpinned box claiming the account's organisation",
         proBox("http://192.168.8.20", {"org-1"}), nobody, false, false},
        {"pinned box serving the organisation", proBox("http://192.168.8.20:8080", {"org-1"}),
         pinned, false, true},
        {"pinned box on an IPv6 unique-local address", proBox("http://[fd00::7]", {"org-1"}),
         pinned, false, true},
        {"pinned box under a host name", proBox("http://zavro-box.local", {"org-1"}), pinned, false,
         false},
        {"pinned box at a public address", proBox("http://8.8.8.8", {"org-1"}), pinned, false,
         false},
        {"pinned box on loopback without the seam", proBox("http://127.0.0.1:8080", {"org-1"}),
         pinned, false, false},
        {"pinned box on loopback with the seam", proBox("http://127.0.0.1:8080", {"org-1"}), pinned,
         true, true},
        {"pinned box serving another organisation", proBox("http://192.168.8.20", {"org-2"}),
         pinned, false, false},
        {"community box", community, pinned, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxUserToken(c.health, &session, c.trust, c.loopbackSeam).has_value(),
                  c.getsToken);
    }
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
    const Case cases[] = {
        {"accepted", FakeReply{200, "OK", {{"content-type", "application/json"}}, "{}"},
         AdminTokenCheck::Accepted},
        {"rejected", FakeReply{401, "Unauthorized"}, AdminTokenCheck::Rejected},
        {"a server error", FakeReply{500, "Broken"}, AdminTokenCheck::Unreachable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        box.peer().script("/api/admin/info", c.reply);
        const auto before = box.peer().requests().size();
        EXPECT_EQ(runTask(verifyBoxAdminToken(box.baseUrl(), "admin-1", 3s, true)), c.check);
        ASSERT_EQ(box.peer().requests().size(), before + 1);
        EXPECT_EQ(box.peer().requests().back().headers.at("authorization"), "Bearer admin-1");
    }
    FakeReply silent{200, "OK"};
    silent.hold = true;
    box.peer().script("/api/admin/info", silent);
    EXPECT_EQ(runTask(verifyBoxAdminToken(box.baseUrl(), "admin-1", 50ms, true)),
              AdminTokenCheck::Unreachable);
    box.peer().releaseHeld();
    // A closed port answers nothing at all.
    EXPECT_EQ(runTask(verifyBoxAdminToken("http://127.0.0.1:9", "admin-1", 3s, true)),
              AdminTokenCheck::Unreachable);
}
