/*
 * Checks that changes of the signed-in account reach the lifecycle callbacks as the right events,
 * in order and one after another. A fake repository supplies the sessions, the callbacks write
 * into a log, and the tests let the event loop run until the dispatcher is idle before they
 * compare that log. The first test maps session sequences to events, the second holds a sign-out
 * open to show that later changes wait for it, and the third lets a callback throw.
 */
#include "domain/features/account/auth_lifecycle_dispatcher.h"

#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/support/run_task.h"

#include "core/async/shared_outcome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>

namespace zavro::test {
namespace {

/// Lets the event loop run for a while: what must not happen gets its chance to.
void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // processEvents returns early if nothing is pending, so it is called again until the time is
    // up.
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The defaults let a case change just one thing: the same user with "t2" is a token rotation, and
// with "Anna" a name change.
ServerAuthSession dispatcherSession(const std::string &userId, const std::string &token = "t1",
                                    const std::string &name = "Ann")
{
    ServerAuthSession s;
    s.userId = userId;
    s.token = token;
    s.name = name;
    return s;
}

/// A dispatcher over a fake account that writes each callback into one log.
struct Recorder
{
    // The callbacks capture this, so a Recorder has to stay where it was built. Without the
    // optional ones their members remain empty, and the dispatcher has to cope with that.
    explicit Recorder(bool withOptional = true)
    {
        AuthLifecycleCallbacks callbacks;
        callbacks.onSignedIn = [this](AuthState state) {
            return note("in:" + state.session.userId);
        };
        callbacks.onSignedOut = [this] { return note("out"); };
        if (withOptional) {
            callbacks.onTokenRotated = [this](AuthState state) {
                return note("rotated:" + state.session.token);
            };
            callbacks.onIdentityChanged = [this](AuthState state) {
                return note("identity:" + state.session.name);
            };
        }
        dispatcher = std::make_unique<AuthLifecycleDispatcher>(auth, std::move(callbacks));
    }
    // Takes the text by value, so the coroutine owns its copy after the caller's temporary is
    // gone.
    QCoro::Task<> note(std::string event)
    {
        log.push_back(std::move(event));
        co_return;
    }

    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    std::vector<std::string> log;
    // Declared last and so destroyed first, while the log its callbacks write into still exists.
    std::unique_ptr<AuthLifecycleDispatcher> dispatcher;
};

TEST(AuthLifecycleDispatcher, TurnsEachChangeOfTheAccountIntoItsCallback)
{
    struct Case
    {
        const char *name;
        std::vector<std::optional<ServerAuthSession>> sessions;
        bool withOptional;
        std::vector<std::string> log;
    };
    // The first session is in place before the start, the others follow after it. Starting signed
    // out gives no "out", since nobody was signed in before. A change from a to b is not an event
    // of its own but a sign-out followed by a sign-in.
    const Case cases[] = {
        {"signed in at start", {dispatcherSession("a")}, true, {"in:a"}},
        {"signed out at start and after", {std::nullopt}, true, {}},
        {"sign-out", {dispatcherSession("a"), std::nullopt}, true, {"in:a", "out"}},
        {"token rotation",
         {dispatcherSession("a"), dispatcherSession("a", "t2")},
         true,
         {"in:a", "rotated:t2"}},
        {"name change",
         {dispatcherSession("a"), dispatcherSession("a", "t1", "Anna")},
         true,
         {"in:a", "identity:Anna"}},
        {"another user",
         {dispatcherSession("a"), dispatcherSession("b")},
         true,
         {"in:a", "out", "in:b"}},
        // Without the optional callbacks the last session still moves on: a name change after
        // an unheard rotation is no second rotation.
        {"unheard rotation",
         {dispatcherSession("a"), dispatcherSession("a", "t2"),
          dispatcherSession("a", "t2", "Anna"), std::nullopt},
         false,
         {"in:a", "out"}},
        {"sign in again",
         {dispatcherSession("a"), std::nullopt, dispatcherSession("a")},
         true,
         {"in:a", "out", "in:a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r(c.withOptional);
        r.auth->setSession(c.sessions.front());
        r.dispatcher->start();
        // The second start must have no effect; a second subscription would show up as doubled
        // entries in the log.
        r.dispatcher->start();
        // Nothing waits between the changes, so several can pile up before the event loop runs,
        // and still none may be merged or lost.
        for (std::size_t i = 1; i < c.sessions.size(); ++i)
            r.auth->setSession(c.sessions[i]);
        ASSERT_TRUE(runUntil([&] { return r.dispatcher->isIdle(); }));
        EXPECT_EQ(r.log, c.log);
    }
}

TEST(AuthLifecycleDispatcher, ASwitchOfUserSignsOutCompletelyBeforeItSignsIn)
{
    auto auth = std::make_shared<FakeAuthStateRepository>();
    // Holds back the sign-out callback until the test completes it. Once completed it stays so,
    // and therefore the second sign-out passes without another call.
    auto gate = std::make_shared<SharedOutcome<bool>>();
    std::vector<std::string> log;
    AuthLifecycleCallbacks callbacks;
    callbacks.onSignedIn = [&log](AuthState state) -> QCoro::Task<> {
        log.push_back("in:" + state.session.userId);
        co_return;
    };
    // The captures live in the lambda, not in the coroutine, and log is used again after the wait.
    // The callback object must therefore outlive the suspension, which it does inside the
    // dispatcher.
    callbacks.onSignedOut = [&log, gate]() -> QCoro::Task<> {
        log.push_back("out begins");
        co_await SharedOutcome<bool>::wait(gate);
        log.push_back("out ends");
    };
    AuthLifecycleDispatcher dispatcher(auth, std::move(callbacks));
    auth->setSession(dispatcherSession("a"));
    dispatcher.start();
    // Three more changes arrive without waiting for the callbacks. From a to b gives out and in,
    // the empty session signs b out, and c then signs in without a further "out", because nobody
    // is signed in by then.
    auth->setSession(dispatcherSession("b"));
    auth->setSession(std::nullopt);
    auth->setSession(dispatcherSession("c"));
    ASSERT_TRUE(runUntil([&] { return log.size() == 2; }));
    // Two entries, "in:a" and "out begins", are all that may happen before the gate opens. The
    // extra time would let a premature "in:b" show itself.
    spinFor(50);
    EXPECT_EQ(log.size(), 2u);
    gate->complete(true);
    ASSERT_TRUE(runUntil([&] { return dispatcher.isIdle(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"in:a", "out begins", "out ends", "in:b", "out begins",
                                             "out ends", "in:c"}));
}

TEST(AuthLifecycleDispatcher, AFailingCallbackDoesNotStopTheLaterChanges)
{
    auto auth = std::make_shared<FakeAuthStateRepository>();
    std::vector<std::string> log;
    AuthLifecycleCallbacks callbacks;
    callbacks.onSignedIn = [&log](AuthState state) -> QCoro::Task<> {
        log.push_back("in:" + state.session.userId);
        // Because of the co_return below, this lambda is a coroutine: the exception ends up in its
        // task and reaches whoever awaits it, not the code that merely calls the lambda.
        if (state.session.userId == "a")
            throw std::runtime_error("refused");
        co_return;
    };
    callbacks.onSignedOut = [&log]() -> QCoro::Task<> {
        log.push_back("out");
        co_return;
    };
    AuthLifecycleDispatcher dispatcher(auth, std::move(callbacks));
    dispatcher.start();
    auth->setSession(dispatcherSession("a"));
    auth->setSession(dispatcherSession("b"));
    ASSERT_TRUE(runUntil([&] { return dispatcher.isIdle(); }));
    // The failed sign-in still counts: user a is signed out before b signs in, as if the callback
    // had succeeded.
    EXPECT_EQ(log, (std::vector<std::string>{"in:a", "out", "in:b"}));
}

} // namespace
} // namespace zavro::test
