/*
 * Checks that references to a guest box's live session survive in the database while their guest
 * key and share token live only in the secure store. The tests write through the repository, or
 * directly through the DAO to produce an older row shape, and read back through the repository,
 * the raw database file and the store's entries. A simulated restart rebuilds everything that sits
 * on the database but keeps the store, then lets the service's bootstrap refill the registry of
 * borrowed boxes. The last tests follow removal through service, registry and store, and watch one
 * session's list change.
 */
#include "data/repositories/sharing/guest_live_ref_repository_impl.h"

#include "core/platform/in_memory_secure_store.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/sharing/guest_live_ref_service.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"
#include "tests/fakes/fake_guest_live.h"

#include <QCoreApplication>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::runTask;

namespace {

using Clock = std::chrono::system_clock;
// One fixed instant serves both as the age base of the references and as the service's clock, so
// the 23 and 25 hour cases do not depend on when the test runs.
const Clock::time_point now = Clock::time_point(1'800'000'000s);

// Callers vary only the ids and the age; the two secrets carry distinctive text so that a plain
// byte search can find them wherever they end up.
GuestLiveRef borrowed(std::string own, std::string boxSession, std::optional<std::string> node,
                      Clock::time_point seen)
{
    GuestLiveRef ref;
    ref.ownSessionId = std::move(own);
    ref.boxHost = "opp-box.local";
    ref.boxSessionId = std::move(boxSession);
    ref.guestKey = "guest-key-SECRET";
    ref.boxNodeId = std::move(node);
    ref.ssid = "Opp-WiFi";
    ref.share = "share-token-SECRET";
    ref.title = "Derby";
    ref.createdAt = seen - 1h;
    ref.lastSeenAt = seen;
    return ref;
}

class GuestLiveRefRepositoryImplTest : public test::DaoTestDb
{
protected:
    // Members are initialised in declaration order, so the store must stand before the DAO and the
    // repository that are built from it. It is never recreated by restart(), which is why secrets
    // saved earlier can still be found afterwards.
    std::shared_ptr<InMemorySecureStore> m_store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<GuestLiveRefDao> m_dao = std::make_shared<GuestLiveRefDao>(*m_db, *m_store);
    std::shared_ptr<GuestLiveRefRepositoryImpl> m_repo =
        std::make_shared<GuestLiveRefRepositoryImpl>(m_dao, m_store);

    /// A start of the program: a new database connection, repository, registry and service.
    std::shared_ptr<GuestBoxRegistry> restart()
    {
        // The DAO was constructed from *m_db, so repository and DAO are released before reopen()
        // and built again from the database that stands after it.
        m_repo.reset();
        m_dao.reset();
        reopen();
        m_dao = std::make_shared<GuestLiveRefDao>(*m_db, *m_store);
        m_repo = std::make_shared<GuestLiveRefRepositoryImpl>(m_dao, m_store);
        auto registry = std::make_shared<GuestBoxRegistry>();
        // The null argument takes the place of the Wi-Fi service, which bootstrap gets by without
        // here. The service is a local that ends with this call; what it learned reaches the test
        // through the returned registry.
        GuestLiveRefService service(m_repo, registry, nullptr, [] { return now; });
        EXPECT_TRUE(runTask(service.bootstrap()).ok());
        return registry;
    }
};

TEST_F(GuestLiveRefRepositoryImplTest, BothSecretsLiveInTheSecureStoreAndNeverInTheFile)
{
    const auto ref = borrowed("own", "bs-1", "rec-opp", now);
    ASSERT_TRUE(runTask(m_repo->save(ref)).ok());
    const auto all = runTask(m_repo->getAll());
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front(), ref);
    // One reference accounts for two entries, its guest key and its share token.
    EXPECT_EQ(m_store->values().size(), 2u);
    // Searching the raw file rather than selected columns also catches a secret that was written
    // to an unexpected place.
    const auto bytes = fileBytes();
    EXPECT_EQ(bytes.find("guest-key-SECRET"), std::string::npos);
    EXPECT_EQ(bytes.find("share-token-SECRET"), std::string::npos);
}

TEST_F(GuestLiveRefRepositoryImplTest, ATokenAnOlderVersionWroteIntoItsColumnIsReadAndMoved)
{
    // Saving through the DAO skips the repository's handling of secrets, so the token really lands
    // in the column as plain text.
    DbGuestLiveRef legacy{.ownSessionId = "own",
                          .boxMdns = "opp-box.local",
                          .boxNodeId = std::nullopt,
                          .boxSessionId = "bs-1",
                          .guestKey = "guest-key-SECRET",
                          .wifiSsid = "Opp-WiFi",
                          .shareToken = std::string("share-token-SECRET"),
                          .title = std::nullopt,
                          .createdAt = DbDateTime::utc(DbInstant{1'800'000'000s}),
                          .lastSeenAt = DbDateTime::utc(DbInstant{1'800'000'000s})};
    ASSERT_TRUE(runTask(m_dao->upsert(legacy)).ok());
    const auto mine = runTask(m_repo->getForSession("own"));
    ASSERT_TRUE(mine.ok());
    ASSERT_EQ(mine->size(), 1u);
    EXPECT_EQ(mine->front().share, std::optional<std::string>("share-token-SECRET"));
    // The read above is what emptied the column; no save came in between.
    EXPECT_EQ(rows("SELECT share_token FROM guest_live_refs_v1")[0].values()[0], SqlValue{});
    // With the column empty, a second read can return the token only if the first one stored it
    // elsewhere before clearing it.
    EXPECT_EQ(runTask(m_repo->getAll())->front().share,
              std::optional<std::string>("share-token-SECRET"));
}

TEST_F(GuestLiveRefRepositoryImplTest, ARestartKeepsA23HourOldReferenceAndDropsA25HourOldOne)
{
    // The two ages lie one hour either side of a day before the fixed clock, so exactly one
    // reference is past the limit when bootstrap runs.
    ASSERT_TRUE(runTask(m_repo->save(borrowed("own", "bs-fresh", "rec-fresh", now - 23h))).ok());
    ASSERT_TRUE(runTask(m_repo->save(borrowed("own", "bs-stale", "rec-stale", now - 25h))).ok());
    const auto registry = restart();
    const auto all = runTask(m_repo->getAll());
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front().boxSessionId, "bs-fresh");
    EXPECT_TRUE(registry->isBorrowed("rec-fresh"));
    EXPECT_FALSE(registry->isBorrowed("rec-stale"));
    // Key and token of the dropped row are gone too.
    EXPECT_EQ(m_store->values().size(), 2u);
    // The count alone would also fit if the wrong reference's secrets had been kept. Entry names
    // are therefore searched for the dropped box session id.
    for (const auto &[name, value] : m_store->values())
        EXPECT_EQ(name.find("bs-stale"), std::string::npos) << name;
}

TEST_F(GuestLiveRefRepositoryImplTest, RemovingOneOfTwoReferencesOfABoxKeepsItBorrowed)
{
    // All three point to the same box session and differ in their own session. The third has no
    // node id, so it cannot be matched to a box in the registry.
    const auto first = borrowed("own-1", "bs-1", "rec-opp", now);
    const auto second = borrowed("own-2", "bs-1", "rec-opp", now);
    const auto anonymous = borrowed("own-3", "bs-1", std::nullopt, now);
    for (const auto &ref : {first, second, anonymous})
        ASSERT_TRUE(runTask(m_repo->save(ref)).ok());
    const auto registry = restart();
    // Two references share rec-opp and the third names no node, which leaves one borrowed box for
    // three rows.
    EXPECT_EQ(registry->size(), 1u);
    auto wifi = std::make_shared<test::FakeWifiJoinService>();
    GuestLiveRefService service(m_repo, registry, wifi, [] { return now; });

    // The second reference still names rec-opp, so the registry may not release the box yet.
    ASSERT_TRUE(runTask(service.remove(first)).ok());
    EXPECT_TRUE(registry->isBorrowed("rec-opp"));
    // Removing a reference without a node id must not release a box that another reference still
    // names.
    ASSERT_TRUE(runTask(service.remove(anonymous)).ok());
    EXPECT_TRUE(registry->isBorrowed("rec-opp"));
    ASSERT_TRUE(runTask(service.remove(second)).ok());
    EXPECT_FALSE(registry->isBorrowed("rec-opp"));
    EXPECT_TRUE(runTask(m_repo->getAll())->empty());
    EXPECT_TRUE(m_store->values().empty());
    // Leaving the Wi-Fi follows each removal, not the release of the box: three removals give
    // three entries although the box was released once.
    EXPECT_EQ(wifi->leaves.size(), 3u);
}

TEST_F(GuestLiveRefRepositoryImplTest, TheSessionsWatchFollowsSavesAndRemovals)
{
    std::vector<std::vector<GuestLiveRef>> seen;
    // The callback writes into seen by reference, so seen is declared first and outlives the
    // subscription.
    auto subscription =
        m_repo->watchForSession("own").listen([&](const auto &refs) { seen.push_back(refs); });
    // The watch delivers a first list before anything is saved. Waiting for it also makes the
    // later seen.back() calls valid.
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 1; }));
    const auto ref = borrowed("own", "bs-1", "rec-opp", now);
    ASSERT_TRUE(runTask(m_repo->save(ref)).ok());
    // Same box and box session but another own session: this save must not show up in the list
    // watched for "own".
    ASSERT_TRUE(runTask(m_repo->save(borrowed("other", "bs-1", "rec-opp", now))).ok());
    // The wait is on content and not on a number of deliveries, so an extra delivery of the same
    // list does not break the test.
    ASSERT_TRUE(test::runUntil([&] { return !seen.back().empty(); }));
    EXPECT_EQ(seen.back(), std::vector<GuestLiveRef>{ref});
    ASSERT_TRUE(runTask(m_repo->remove(ref.boxHost, ref.boxSessionId, ref.ownSessionId)).ok());
    ASSERT_TRUE(test::runUntil([&] { return seen.back().empty(); }));
}

} // namespace
