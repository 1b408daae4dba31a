/*
 * Checks a container that hands out shared services by their C++ type, registered as ready
 * instances, as lazy or asynchronous singletons, or as factories that build anew at each lookup.
 * Plain structs serve as the services, and counters and lists captured by the factories and
 * disposers record when these run. Asynchronous creations wait on a promise that the test holds,
 * so the test decides when they finish and can put other lookups or a reset in between.
 */
#include "core/locator/service_locator.h"

#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>

#include <QPromise>

#include <string>
#include <vector>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

struct Counter
{
    int value = 0;
};

struct Greeter
{
    virtual ~Greeter() = default;
    virtual std::string greet() const = 0;
};

struct LoudGreeter : Greeter
{
    std::string greet() const override { return "HELLO"; }
};

// This and the two types below have the same shape but are separate types, because the locator
// keeps one registration per type and the disposal-order test needs three services with a name to
// record.
struct Named
{
    explicit Named(std::string name) : name(std::move(name)) {}
    std::string name;
};

struct Other
{
    explicit Other(std::string name) : name(std::move(name)) {}
    std::string name;
};

struct Third
{
    explicit Third(std::string name) : name(std::move(name)) {}
    std::string name;
};

// An asynchronous factory that stays open until the test finishes its promise.
QCoro::Task<std::shared_ptr<Named>> namedWhenReleased(QFuture<int> gate, int *calls)
{
    // Counts before the wait, so creations that are still open or fail later are counted too.
    // `gate` is taken by value and lives in the coroutine, but `calls` is a bare pointer and must
    // outlive the task.
    ++*calls;
    const int value = co_await gate;
    // A negative result makes the creation fail, so the same coroutine serves for both outcomes.
    if (value < 0)
        throw std::runtime_error("store unavailable");
    co_return std::make_shared<Named>("ready " + std::to_string(value));
}

} // namespace

TEST(ServiceLocator, LazySingletonIsCreatedOnceAtTheFirstLookup)
{
    ServiceLocator locator;
    int created = 0;
    locator.registerLazySingleton<Counter>([&] {
        ++created;
        return std::make_shared<Counter>();
    });
    EXPECT_EQ(created, 0);
    const auto first = locator.get<Counter>();
    const auto second = locator.get<Counter>();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(first.get(), second.get());
}

TEST(ServiceLocator, FactoryGivesANewInstanceAtEveryLookup)
{
    ServiceLocator locator;
    int created = 0;
    locator.registerFactory<Counter>([&] {
        auto counter = std::make_shared<Counter>();
        counter->value = ++created;
        return counter;
    });
    // Both instances are held at once, so the second cannot reuse the address of the first and
    // comparing the pointers is meaningful.
    const auto first = locator.get<Counter>();
    const auto second = locator.get<Counter>();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(second->value, 2);
}

TEST(ServiceLocator, InterfaceAndImplementationShareOneInstanceWhicheverIsLookedUpFirst)
{
    for (const bool interfaceFirst : {true, false}) {
        SCOPED_TRACE(interfaceFirst ? "interface first" : "implementation first");
        // Each order needs a new locator, as the singleton of the first round would already exist
        // in the second.
        ServiceLocator locator;
        int created = 0;
        locator.registerLazySingletonAs<Greeter, LoudGreeter>([&] {
            ++created;
            return std::make_shared<LoudGreeter>();
        });
        std::shared_ptr<Greeter> viaInterface;
        std::shared_ptr<LoudGreeter> viaImplementation;
        if (interfaceFirst) {
            viaInterface = locator.get<Greeter>();
            viaImplementation = locator.get<LoudGreeter>();
        } else {
            viaImplementation = locator.get<LoudGreeter>();
            viaInterface = locator.get<Greeter>();
        }
        EXPECT_EQ(created, 1);
        // The cast gives the address of the base part, so that both pointers have the same type
        // and can be compared.
        EXPECT_EQ(viaInterface.get(), static_cast<Greeter *>(viaImplementation.get()));
        EXPECT_EQ(viaInterface->greet(), "HELLO");
    }
}

TEST(ServiceLocator, AsyncLookupsWaitForTheOneCreation)
{
    ServiceLocator locator;
    QPromise<int> gate;
    gate.start();
    int calls = 0;
    locator.registerLazySingletonAsync<Named>(
        [&] { return namedWhenReleased(gate.future(), &calls); });

    // Three requests are made while the gate is shut. Running the pending events afterwards gives
    // a request that finishes too early the chance to show it.
    auto first = locator.getAsync<Named>();
    auto second = locator.getAsync<Named>();
    auto ready = locator.waitUntilReady<Named>();
    QCoreApplication::processEvents();
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(ready.isReady());
    // A synchronous lookup cannot wait, so it throws while the creation is open.
    EXPECT_THROW(locator.get<Named>(), ServiceNotReady);

    gate.addResult(7);
    // The coroutine resumes when the future finishes, so adding the result alone is not enough.
    gate.finish();
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    runTask(std::move(ready));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->name, "ready 7");
    // Once ready, a synchronous lookup gives the same instance.
    EXPECT_EQ(locator.get<Named>().get(), a.get());
}

TEST(ServiceLocator, AFailedAsyncCreationFailsEveryWaiterAndIsTriedAgain)
{
    ServiceLocator locator;
    QPromise<int> failing;
    failing.start();
    QPromise<int> succeeding;
    succeeding.start();
    int calls = 0;
    locator.registerLazySingletonAsync<Named>([&] {
        // `calls` is read before the coroutine raises it: 0 in the first creation picks the
        // failing gate, 1 in the retry picks the other.
        return namedWhenReleased(calls == 0 ? failing.future() : succeeding.future(), &calls);
    });

    auto first = locator.getAsync<Named>();
    auto second = locator.getAsync<Named>();
    failing.addResult(-1);
    failing.finish();
    EXPECT_THROW(runTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(second)), std::runtime_error);

    // Asked only after both waiters have seen the error, so this lookup starts a second creation
    // instead of joining the first.
    auto retry = locator.getAsync<Named>();
    succeeding.addResult(2);
    succeeding.finish();
    EXPECT_EQ(runTask(std::move(retry))->name, "ready 2");
    EXPECT_EQ(calls, 2);
}

TEST(ServiceLocator, LookingUpAnUnregisteredTypeThrowsNamingIt)
{
    ServiceLocator locator;
    EXPECT_FALSE(locator.isRegistered<Counter>());
    EXPECT_EQ(locator.getIfRegistered<Counter>(), nullptr);
    try {
        locator.get<Counter>();
        FAIL() << "no exception";
    } catch (const ServiceNotRegistered &e) {
        EXPECT_NE(std::string(e.what()).find("Counter"), std::string::npos) << e.what();
    }
    // The expectation holds whether the lookup throws at once or the task does when it runs.
    EXPECT_THROW(runTask(locator.getAsync<Counter>()), ServiceNotRegistered);
}

TEST(ServiceLocator, RegisteringATypeTwiceThrows)
{
    ServiceLocator locator;
    locator.registerSingleton(std::make_shared<Counter>());
    EXPECT_TRUE(locator.isRegistered<Counter>());
    // The second registration is refused even though its lifetime differs from the first.
    EXPECT_THROW(locator.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); }),
                 ServiceLocatorError);
}

// A test's replacement, put in first, outlasts the App's own registration of the type (of every
// lifetime); a plain first registration does not, and the second one's error names the type.
TEST(ServiceLocator, OnlyATestsReplacementOutlastsALaterRegistration)
{
    ServiceLocator locator;
    auto replacement = std::make_shared<Counter>(Counter{7});
    ServiceReplacements::replace(locator, replacement);
    // Neither registration takes effect or throws, and the lookup below still gives the
    // replacement itself.
    locator.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
    locator.registerFactory<Counter>([] { return std::make_shared<Counter>(); });
    EXPECT_EQ(locator.get<Counter>(), replacement);
    EXPECT_TRUE(ServiceReplacements::isReplaced<Counter>(locator));

    // Only the interface is replaced. The registration below then has no effect on Greeter but
    // still takes LoudGreeter, so the two types do not share an instance here.
    ServiceReplacements::replaceLazy<Greeter>(locator,
                                              [] { return std::make_shared<LoudGreeter>(); });
    locator.registerLazySingletonAs<Greeter, LoudGreeter>(
        [] { return std::make_shared<LoudGreeter>(); });
    EXPECT_EQ(locator.get<Greeter>()->greet(), "HELLO");
    // The implementation under its own type is the App's, not replaced.
    EXPECT_FALSE(ServiceReplacements::isReplaced<LoudGreeter>(locator));
    EXPECT_NE(locator.get<Greeter>(),
              std::static_pointer_cast<Greeter>(locator.get<LoudGreeter>()));

    locator.registerSingleton(std::make_shared<Named>("first"));
    try {
        locator.registerSingleton(std::make_shared<Named>("first"));
        ADD_FAILURE() << "a second plain registration was taken";
    } catch (const ServiceLocatorError &e) {
        EXPECT_NE(std::string(e.what()).find("Named is already registered"), std::string::npos)
            << e.what();
    }
    // A replacement comes first or not at all.
    EXPECT_THROW(ServiceReplacements::replace(locator, std::make_shared<Named>("first")),
                 ServiceLocatorError);
}

TEST(ServiceLocator, AFactoryThatNeedsItsOwnTypeIsACycleNotAnEndlessRecursion)
{
    ServiceLocator locator;
    // The inner lookup meets the type while its creation is still open and throws, and the error
    // passes through the factory to the outer lookup.
    locator.registerLazySingleton<Counter>([&] {
        locator.get<Counter>();
        return std::make_shared<Counter>();
    });
    EXPECT_THROW(locator.get<Counter>(), ServiceLocatorError);
}

TEST(ServiceLocator, ResetDisposesCreatedInstancesInReverseCreationOrder)
{
    // Declared outside the block, because the locator's destructor still writes to it.
    std::vector<std::string> disposed;
    auto dispose = [&](auto &service) { disposed.push_back(service.name); };
    {
        ServiceLocator locator;
        locator.registerSingleton(std::make_shared<Named>("singleton"),
                                  std::function<void(Named &)>(dispose));
        // `Third` needs `Other`, so `Other` comes to exist first and must go last of the two.
        locator.registerLazySingleton<Third>(
            [&] {
                locator.get<Other>();
                return std::make_shared<Third>("third");
            },
            std::function<void(Third &)>(dispose));
        locator.registerLazySingleton<Other>([] { return std::make_shared<Other>("other"); },
                                             std::function<void(Other &)>(dispose));
        // Registered but not looked up, so its disposer must stay silent.
        locator.registerLazySingleton<Counter>(
            [] { return std::make_shared<Counter>(); },
            [&](Counter &) { disposed.push_back("never created"); });
        // The singleton exists from its registration; this lookup then creates other, inside the
        // factory of third, and third last. Reversed, that is third, other, singleton, although
        // third was registered before other.
        locator.get<Third>();

        locator.reset();
        EXPECT_EQ(disposed, (std::vector<std::string>{"third", "other", "singleton"}));
        EXPECT_FALSE(locator.isRegistered<Named>());

        // A reset leaves the locator usable; the service registered next is left for the
        // destructor to dispose.
        disposed.clear();
        locator.registerLazySingleton<Other>([] { return std::make_shared<Other>("after reset"); },
                                             std::function<void(Other &)>(dispose));
        locator.get<Other>();
    }
    // Destroying the locator disposes too.
    EXPECT_EQ(disposed, (std::vector<std::string>{"after reset"}));
}

TEST(ServiceLocator, AnAsyncCreationThatOutlivesAResetIsDisposedAndFailsItsWaiters)
{
    ServiceLocator locator;
    QPromise<int> gate;
    gate.start();
    int calls = 0;
    std::vector<std::string> disposed;
    locator.registerLazySingletonAsync<Named>(
        [&] { return namedWhenReleased(gate.future(), &calls); },
        [&](Named &named) { disposed.push_back(named.name); });
    // Starts the creation, which then hangs on the gate while the reset drops its registration.
    // When the gate opens, the new instance has no place in the locator: it goes to its disposer
    // and the waiter gets an error.
    auto waiting = locator.getAsync<Named>();
    locator.reset();
    gate.addResult(1);
    gate.finish();
    EXPECT_THROW(runTask(std::move(waiting)), ServiceLocatorError);
    EXPECT_EQ(disposed, (std::vector<std::string>{"ready 1"}));
    EXPECT_FALSE(locator.isRegistered<Named>());
}

TEST(ServiceLocator, AnUnregisteredTypeCanBeRegisteredAnewWhileOldHoldersKeepTheirInstance)
{
    ServiceLocator locator;
    int disposed = 0;
    locator.registerSingleton<Counter>(std::make_shared<Counter>(Counter{1}),
                                       [&](Counter &) { ++disposed; });
    // This shared pointer keeps the first counter alive past its disposal, so disposing means
    // running the callback, not destroying the object.
    const auto old = locator.get<Counter>();

    locator.unregister<Counter>();
    locator.unregister<Counter>(); // nothing left to drop
    EXPECT_FALSE(locator.isRegistered<Counter>());
    EXPECT_EQ(disposed, 1);

    locator.registerSingleton<Counter>(std::make_shared<Counter>(Counter{2}));
    EXPECT_EQ(locator.get<Counter>()->value, 2);
    EXPECT_EQ(old->value, 1);
}
