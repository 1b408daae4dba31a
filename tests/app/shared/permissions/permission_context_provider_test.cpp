/*
 * Tests how a permission context is put together and kept up to date from account, roster slots,
 * settings, box discovery and teams. The building step is a static function over a snapshot and is
 * checked first, without streams. The provider then runs on fakes: it has a context from
 * construction on, publishes when the context differs from the last one, and stops on close. The
 * final test checks how it is registered in the service locator.
 */
#include "app/shared/permissions/permission_context_provider.h"

#include "core/locator/service_locator.h"
#include "tests/app/app/app_fakes.h"
#include "tests/app/app/auth_fakes.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

// Keeps a handle on each fake after the provider has received it, so a test can deliver new values
// while the provider is running.
struct ProviderInputs
{
    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeRosterSlots> rosterSlots = std::make_shared<FakeRosterSlots>();
    std::shared_ptr<FakeSettingsRepo> settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeEntities> entities = std::make_shared<FakeEntities>();
    std::shared_ptr<FakeMembershipHint> hint = std::make_shared<FakeMembershipHint>();
    std::shared_ptr<FakeMemberships> memberships = std::make_shared<FakeMemberships>();

    PermissionContextProvider::Inputs inputs() const
    {
        // The list fills Inputs by position, so its order has to match the order of that struct's
        // members.
        return {auth, rosterSlots, settings, discovery, entities, hint, memberships};
    }
};

std::vector<Entity> teams(std::initializer_list<const char *> ids)
{
    std::vector<Entity> list;
    for (const auto *id : ids)
        list.push_back(Entity{id});
    return list;
}

} // namespace

TEST(PermissionContextProvider, BuildsTheBoxPartsOfTheContextFromTheDiscoveryStatus)
{
    struct Case
    {
        const char *name;
        BoxDiscoveryStatus status;
        std::set<std::string> connected;
        std::set<std::string> admin;
        std::set<std::string> adminEntities;
    };
    // Only a connected status yields a recorder id; a box that still needs sign-in or set-up names
    // rec-1 too but counts as not connected. The admin flag adds rec-1 to the admin boxes and
    // makes every listed team an admin entity.
    const Case cases[] = {
        {"no box", BoxDiscoveryNotFound{}, {}, {}, {}},
        {"connected, no admin",
         BoxDiscoveryConnected{"http://10.0.0.2", "rec-1"},
         {"rec-1"},
         {},
         {}},
        {"connected as admin",
         BoxDiscoveryConnected{"http://10.0.0.2", "rec-1", {}, true},
         {"rec-1"},
         {"rec-1"},
         {"t1", "t2", "t3"}},
        {"needs sign-in", BoxDiscoveryNeedsAuth{"http://10.0.0.2", "rec-1"}, {}, {}, {}},
        {"needs set-up", BoxDiscoveryNeedsSetup{"http://10.0.0.2", "rec-1"}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PermissionContextProvider::Snapshot inputs;
        inputs.boxStatus = c.status;
        inputs.entities = teams({"t1", "t2", "t3"});
        const auto context = PermissionContextProvider::buildContext(inputs);
        EXPECT_EQ(context.connectedRecorderIds, c.connected);
        EXPECT_EQ(context.boxAdminFor, c.admin);
        EXPECT_EQ(context.boxAdminEntities, c.adminEntities);
    }
}

TEST(PermissionContextProvider, TakesTheAccountAndSettingsFieldsFromTheirSources)
{
    PermissionContextProvider::Snapshot signedOut;
    // The debug flag comes from the settings and applies without an account, while the user id and
    // roster slots stay nullopt.
    signedOut.settings.debugEnabled = true;
    auto context = PermissionContextProvider::buildContext(signedOut);
    EXPECT_EQ(context.userId, std::nullopt);
    EXPECT_FALSE(context.isSuperAdmin);
    EXPECT_TRUE(context.debugEnabled);
    EXPECT_EQ(context.ownRosterSlotIds, std::nullopt);

    auto session = sessionOf("user-1");
    session.isSuperAdmin = true;
    session.personalEntityId = "personal-1";
    PermissionContextProvider::Snapshot signedIn;
    signedIn.authState = AuthState{session};
    // A delivered set differs from nullopt, which means that the roster slots are not known yet.
    signedIn.ownRosterSlotIds = std::set<std::string>{"slot-9"};
    context = PermissionContextProvider::buildContext(signedIn);
    EXPECT_EQ(context.userId, "user-1");
    EXPECT_TRUE(context.isSuperAdmin);
    EXPECT_EQ(context.personalEntityId, "personal-1");
    EXPECT_EQ(context.ownRosterSlotIds, std::set<std::string>{"slot-9"});
}

TEST(PermissionContextProvider, HasAContextAtOnceWhenNoInputHasDeliveredYet)
{
    ProviderInputs in; // roster slots and teams never deliver: offline at the pitch
    in.auth->setSession(sessionOf("user-1"));
    PermissionContextProvider provider(in.inputs());

    EXPECT_EQ(provider.current().userId, "user-1");
    EXPECT_EQ(provider.current().ownRosterSlotIds, std::nullopt);
    std::vector<PermissionContext> seen;
    auto subscription =
        provider.watch().listen([&](const PermissionContext &c) { seen.push_back(c); });
    // Listening hands over the current context at once, exactly one time, although no input has
    // changed since construction.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], provider.current());
}

TEST(PermissionContextProvider, PublishesEachChangedContextOnceAndTreatsUnlistableTeamsAsNone)
{
    ProviderInputs in;
    in.discovery->statuses.add(BoxDiscoveryConnected{"http://10.0.0.2", "rec-1", {}, true});
    in.entities->lists.add(teams({"t1"}));
    PermissionContextProvider provider(in.inputs());
    std::vector<PermissionContext> seen;
    auto subscription =
        provider.watch().listen([&](const PermissionContext &c) { seen.push_back(c); });
    EXPECT_EQ(provider.current().boxAdminEntities, std::set<std::string>{"t1"});

    // An equal context is not published again. The failure then empties the admin teams, but the
    // box itself stays under admin because that comes from discovery.
    in.entities->lists.add(teams({"t1"})); // the same context again
    in.entities->lists.add(Failure::network("offline"));
    EXPECT_TRUE(provider.current().boxAdminEntities.empty());
    EXPECT_EQ(provider.current().boxAdminFor, std::set<std::string>{"rec-1"});

    in.rosterSlots->slotIds.add(std::set<std::string>{"slot-1"});
    // Three in total: the context on listening, the one without teams and the one with slot-1. The
    // repeated team list added none.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back().ownRosterSlotIds, std::set<std::string>{"slot-1"});

    // After close a new session no longer reaches the listeners, so the count stays at three.
    provider.close();
    in.auth->setSession(sessionOf("user-2"));
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PermissionContextProvider, IsRegisteredUnderBothInterfacesInPlaceOfEarlierSources)
{
    ServiceLocator locator;
    // An earlier source is registered first, to show that the provider replaces it instead of
    // being ignored or rejected.
    locator.registerSingleton<PermissionContextSource>(
        std::make_shared<FixedPermissionContextSource>());
    ProviderInputs in;
    in.auth->setSession(sessionOf("user-1"));
    auto provider = std::make_shared<PermissionContextProvider>(in.inputs());

    registerPermissionContextProvider(locator, provider);

    // Comparing addresses proves that both interfaces lead to the same provider object, so both
    // see the same current context.
    EXPECT_EQ(locator.get<PermissionContextSource>().get(),
              static_cast<PermissionContextSource *>(provider.get()));
    EXPECT_EQ(locator.get<PermissionContextProviderRegistry>().get(), provider.get());
    EXPECT_EQ(locator.get<PermissionContextSource>()->current().userId, "user-1");
}
