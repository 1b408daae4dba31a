/*
 * Checks which push channels are open for an account as its rights, its user and the network
 * change. Fake repositories publish sessions and connectivity, the subscribers reconcile their
 * channels in answer, and a recording listener notes each build, start and stop in a shared log
 * instead of connecting. Tests publish a change, wait until the channel set is settled, then
 * compare the open channels and the number of listeners built. That number tells a kept channel
 * from a rebuilt one, which the open list alone cannot show.
 */
#include "data/services/push/sync_channel_subscribers.h"

#include "core/log/log_hub.h"
#include "domain/features/account/server_auth_session.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using test::FakeAuthStateRepository;
using test::runUntil;

/// Every listener the subscribers built, in order, with what was done to it.
struct ListenerLog
{
    // An entry is made when the listener is built, so it exists even if the start fails or never
    // finishes. starts counts completed starts, while stops counts every call to stop().
    struct Entry
    {
        std::string channel;
        SyncPushTarget target;
        int starts = 0;
        int stops = 0;
    };
    // Entries are shared with their listeners, so the counts can still be read after a listener is
    // gone.
    std::vector<std::shared_ptr<Entry>> entries;
    /// While true, starts wait: the account can change under a reconcile in flight.
    bool holdStarts = false;
    std::set<std::string> failingChannels;

    /// Channels started and not stopped, sorted.
    std::vector<std::string> open() const
    {
        // Duplicates are kept: two open listeners on one channel give its name twice, so a leaked
        // one fails the comparison. A failed start that is later stopped has 0 starts and 1 stop,
        // and is left out.
        std::vector<std::string> out;
        for (const auto &e : entries) {
            if (e->starts > e->stops)
                out.push_back(e->channel);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

class RecordingListener final : public SyncPushListener
{
public:
    RecordingListener(std::shared_ptr<ListenerLog> log, std::shared_ptr<ListenerLog::Entry> entry)
        : m_log(std::move(log)), m_entry(std::move(entry))
    {}
    QCoro::Task<> start() override
    {
        // Local references keep the log and the entry alive across the sleeps, even if the
        // listener is destroyed while its start is waiting.
        auto log = m_log;
        auto entry = m_entry;
        // The wait is bounded at 5000 sleeps of 1 ms, so a hold that is not released cannot hang
        // the test; the start then goes ahead. Without a hold the loop does not suspend at all.
        for (int i = 0; i < 5000 && log->holdStarts; ++i)
            co_await QCoro::sleepFor(1ms);
        // Throwing before the count is raised keeps a failed channel out of open().
        if (log->failingChannels.count(entry->channel))
            throw std::runtime_error("refused");
        ++entry->starts;
    }
    QCoro::Task<> stop() override
    {
        ++m_entry->stops;
        co_return;
    }

private:
    std::shared_ptr<ListenerLog> m_log;
    std::shared_ptr<ListenerLog::Entry> m_entry;
};

ServerAuthSession subscriberSession(const std::string &userId,
                                    std::vector<EntityMembership> memberships,
                                    std::vector<OrgClaim> orgs = {})
{
    // The token depends on the user id alone, so two sessions of one user differ just in their
    // memberships and organisations.
    ServerAuthSession s;
    s.token = "token-" + userId;
    s.userId = userId;
    s.name = userId;
    s.entityMemberships = std::move(memberships);
    s.orgs = std::move(orgs);
    return s;
}

EntityMembership member(const std::string &entityId, bool canTag = false, bool admin = false)
{
    EntityMembership m;
    m.entityId = entityId;
    m.canTag = canTag;
    m.isTeamAdmin = admin;
    return m;
}

OrgClaim org(const std::string &id, bool isAdmin)
{
    OrgClaim claim;
    claim.id = id;
    claim.isAdmin = isAdmin;
    return claim;
}

class SyncChannelSubscribersTest : public ::testing::Test
{
protected:
    SyncPushListenerFactory listeners()
    {
        // The factory captures the log rather than the fixture, so listeners hold no pointer back
        // to the test object.
        auto log = m_log;
        return [log](std::shared_ptr<ReverbPushChannel> channel, SyncPushTarget target) {
            auto entry = std::make_shared<ListenerLog::Entry>();
            entry->channel = channel->channelName();
            entry->target = target;
            log->entries.push_back(entry);
            return std::make_shared<RecordingListener>(log, entry);
        };
    }

    void settle()
    {
        ASSERT_TRUE(runUntil([&] { return entities->channels().isSettled(); }));
    }

    std::shared_ptr<ListenerLog> m_log = std::make_shared<ListenerLog>();
    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeOnlineStateRepository> online =
        std::make_shared<FakeOnlineStateRepository>();
    // No host: the channels the factory builds stay idle; the listeners here never connect them.
    std::shared_ptr<ReverbPushChannelFactory> factory =
        std::make_shared<ReverbPushChannelFactory>(PushChannelConfig{});
    // Declared last because its initialiser uses the members above, and listeners() reads m_log.
    // It is also destroyed first, before the fakes it works with.
    std::unique_ptr<EntitySyncChannelSubscriber> entities =
        std::make_unique<EntitySyncChannelSubscriber>(auth, factory, online, listeners());
};

TEST_F(SyncChannelSubscribersTest, ChannelNamesFollowTheScheme)
{
    EXPECT_EQ(factory->forUser("u1")->channelName(), "private-user.u1");
    EXPECT_EQ(factory->forOrg("o1")->channelName(), "private-sync.org.o1");
    EXPECT_EQ(factory->forOrgAdminSync("o1")->channelName(), "private-sync.org.o1.admins");
    EXPECT_EQ(factory->forEntitySync("e1")->channelName(), "private-sync.entity.e1");
    EXPECT_EQ(factory->forEntityTrainerSync("e1")->channelName(),
              "private-sync.entity.e1.trainers");
    EXPECT_EQ(factory->forSession("s1")->channelName(), "private-sync.session.s1");
    // Each call builds a new channel; the factory does not hand out a cached one.
    EXPECT_NE(factory->forOrg("o1"), factory->forOrg("o1"));
}

TEST_F(SyncChannelSubscribersTest, EntityChannelsFollowTheAccountsRights)
{
    entities->start();
    // A second start must not double the work: a duplicate listener would show up twice in open().
    entities->start();
    // A has the tag right and gets two channels, B gets one, O gets its admins' channel, and P
    // gets none because the account is no admin there.
    auth->setSession(subscriberSession("u1", {member("A", true), member("B")},
                                       {org("O", true), org("P", false)}));
    settle();
    EXPECT_EQ(m_log->open(),
              (std::vector<std::string>{"private-sync.entity.A", "private-sync.entity.A.trainers",
                                        "private-sync.entity.B", "private-sync.org.O.admins"}));
    // The prefix "private-sync.entity." is 20 characters long, so the character at index 20 is the
    // entity id, also in the trainers' channel name. This holds for one-letter ids.
    for (const auto &e : m_log->entries) {
        if (e->channel == "private-sync.org.O.admins")
            EXPECT_EQ(e->target, (SyncPushTarget{"O", std::nullopt}));
        else
            EXPECT_EQ(e->target, (SyncPushTarget{std::nullopt, e->channel.substr(20, 1)}));
    }

    // Losing the tag right in A closes only its trainers' channel.
    const auto built = m_log->entries.size();
    auth->setSession(subscriberSession("u1", {member("A"), member("B")}, {org("O", true)}));
    settle();
    EXPECT_EQ(m_log->open(),
              (std::vector<std::string>{"private-sync.entity.A", "private-sync.entity.B",
                                        "private-sync.org.O.admins"}));
    // Still 4 listeners: the three remaining channels were kept, not closed and reopened.
    EXPECT_EQ(m_log->entries.size(), built);

    // Sign-out closes everything; the same user again opens the channels anew, nothing more.
    auth->setSession(std::nullopt);
    settle();
    EXPECT_TRUE(m_log->open().empty());
    auth->setSession(subscriberSession("u1", {member("A")}));
    settle();
    EXPECT_EQ(m_log->open(), (std::vector<std::string>{"private-sync.entity.A"}));
    EXPECT_EQ(m_log->entries.size(), built + 1);
}

TEST_F(SyncChannelSubscribersTest, AnotherUserOrTheNetworksReturnRebuildsEveryChannel)
{
    // Connectivity is known before the start, so the first session is not mixed up with a return
    // of the network.
    online->publish(false, ConnectivityStatus::Wifi);
    entities->start();
    auth->setSession(subscriberSession("u1", {member("A", true)}));
    settle();
    ASSERT_EQ(m_log->entries.size(), 2u);

    // The rights and channel names are the same as for u1, yet both listeners are replaced,
    // because channels belong to one user's session. The count goes from 2 to 4.
    auth->setSession(subscriberSession("u2", {member("A", true)}));
    settle();
    EXPECT_EQ(m_log->entries.size(), 4u);
    EXPECT_EQ(m_log->open().size(), 2u);

    // Wifi after Wifi is no return of the network, so nothing is rebuilt. Going through Offline
    // first is what raises the count from 4 to 6.
    online->publish(false, ConnectivityStatus::Wifi);
    settle();
    EXPECT_EQ(m_log->entries.size(), 4u);
    online->publish(false, ConnectivityStatus::Offline);
    online->publish(false, ConnectivityStatus::Wifi);
    settle();
    EXPECT_EQ(m_log->entries.size(), 6u);
    EXPECT_EQ(m_log->open().size(), 2u);
    // The four replaced listeners were each stopped exactly once; the last two are the open ones.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_log->entries[i]->stops, 1) << m_log->entries[i]->channel;
}

TEST_F(SyncChannelSubscribersTest, OverlappingAccountChangesLeakNoChannel)
{
    entities->start();
    // Set before the session is published, so the first start is caught waiting. The changes below
    // follow without a turn of the event loop between them.
    m_log->holdStarts = true;
    auth->setSession(subscriberSession("u1", {member("A", true), member("B")}));
    // The first start is waiting; the account changes twice meanwhile, then signs out and in.
    auth->setSession(subscriberSession("u1", {member("B")}));
    auth->setSession(std::nullopt);
    auth->setSession(subscriberSession("u1", {member("C")}));
    m_log->holdStarts = false;
    settle();
    EXPECT_EQ(m_log->open(), (std::vector<std::string>{"private-sync.entity.C"}));
    // No listener may be started twice, however the changes overlap. Zero is allowed, since a
    // later change can overtake a start.
    for (const auto &e : m_log->entries)
        EXPECT_LE(e->starts, 1) << e->channel;

    // Sign-out while a start is in flight leaves nothing open.
    m_log->holdStarts = true;
    // C is already open from above, so D is the new channel whose start is held when the sign-out
    // arrives.
    auth->setSession(subscriberSession("u1", {member("C"), member("D")}));
    auth->setSession(std::nullopt);
    m_log->holdStarts = false;
    settle();
    EXPECT_TRUE(m_log->open().empty());
}

TEST_F(SyncChannelSubscribersTest, AListenerThatFailsToStartIsLeftOutAndTriedOnTheNextRebuild)
{
    LogHub::instance().clearHistory();
    m_log->failingChannels = {"private-sync.entity.B"};
    entities->start();
    auth->setSession(subscriberSession("u1", {member("A"), member("B")}));
    settle();
    EXPECT_EQ(m_log->open(), (std::vector<std::string>{"private-sync.entity.A"}));
    // Clearing the failure opens nothing by itself; the network's return below triggers the
    // rebuild that tries B again.
    m_log->failingChannels.clear();
    online->publish(false, ConnectivityStatus::Offline);
    online->publish(false, ConnectivityStatus::Wifi);
    settle();
    EXPECT_EQ(m_log->open(),
              (std::vector<std::string>{"private-sync.entity.A", "private-sync.entity.B"}));
    bool warned = false;
    for (const auto &record : LogHub::instance().history())
        warned |= record.message == "start() failed for private-sync.entity.B";
    EXPECT_TRUE(warned);
}

TEST_F(SyncChannelSubscribersTest, OrganisationChannelsFollowTheOrgIds)
{
    // The fixture's entity subscriber is not started here, so every entry in the log comes from
    // this one.
    OrgSyncChannelSubscriber orgs(auth, factory, online, listeners());
    orgs.start();
    // O2 gets a channel although the account is no admin there: membership is enough for these.
    auth->setSession(subscriberSession("u1", {}, {org("O2", false), org("O1", true)}));
    ASSERT_TRUE(runUntil([&] { return orgs.channels().isSettled(); }));
    EXPECT_EQ(m_log->open(),
              (std::vector<std::string>{"private-sync.org.O1", "private-sync.org.O2"}));
    // The claims list O2 first, yet O1 is built first, so the build order follows the ids and not
    // the claims.
    EXPECT_EQ(m_log->entries.front()->target, (SyncPushTarget{"O1", std::nullopt}));

    auth->setSession(subscriberSession("u2", {}, {org("O1", true)}));
    ASSERT_TRUE(runUntil([&] { return orgs.channels().isSettled(); }));
    EXPECT_EQ(m_log->open(), (std::vector<std::string>{"private-sync.org.O1"}));
    // Two listeners for u1 and one for u2: O1 was rebuilt for the new user, not carried over.
    EXPECT_EQ(m_log->entries.size(), 3u);

    auth->setSession(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return orgs.channels().isSettled(); }));
    EXPECT_TRUE(m_log->open().empty());
}

} // namespace
} // namespace zavro
