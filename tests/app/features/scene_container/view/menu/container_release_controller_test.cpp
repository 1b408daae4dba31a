#include "app/features/scene_container/view/menu/container_release_controller.h"

#include "domain/features/collections/set_collection_visibility_use_case.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>

using namespace std::chrono_literals;

namespace zavro {
namespace {

/// Records each write and answers with the scripted result.
class ScriptedCollectionVisibility : public SetCollectionVisibilityUseCase
{
public:
    QCoro::Task<Result<void>> call(std::string collectionId,
                                   CollectionVisibility visibility) override
    {
        writes.emplace_back(std::move(collectionId), visibility);
        // Returns a copy, so the scripted answer stays in force until the test replaces it.
        co_return Result<void>(answer);
    }
    std::vector<std::pair<std::string, CollectionVisibility>> writes;
    Result<void> answer = Result<void>();
};

/// Answers only once the test finishes its gate; the answer is written into the use case itself,
/// so a use case freed while it waits is a use-after-free.
class HeldCollectionVisibility : public SetCollectionVisibilityUseCase
{
public:
    explicit HeldCollectionVisibility(QFuture<void> gate) : m_gate(std::move(gate)) {}
    QCoro::Task<Result<void>> call(std::string, CollectionVisibility) override
    {
        // The copy lives in the coroutine's own frame, so the wait itself does not depend on the
        // member.
        auto gate = m_gate;
        co_await gate;
        // Touches the object after the wait, which is why something must keep it alive until then.
        ++answers;
        co_return Result<void>();
    }
    int answers = 0;

private:
    QFuture<void> m_gate;
};

TEST(ContainerReleaseController, ConfirmsEachOutcomeWithItsNotice)
{
    struct Case
    {
        const char *name;
        QString text;
        const char *expected;
    };
    const auto ok = Result<void>();
    const auto failed = Result<void>(Failure::network("weg"));
    const auto dynamic = Result<void>(Failure::unsupportedOperation("dynamic"));
    using C = ContainerReleaseController;
    // The first argument is the value before the toggle: true with a successful write reads as
    // withdrawn or disabled, false as released or enabled. A failed write gives the general error
    // text whatever the direction, except that an unsupported operation on a collection gets its
    // own sentence.
    const Case cases[] = {
        {"session release withdrawn", C::sessionReleaseNotice(true, ok), "Video release withdrawn"},
        {"session released", C::sessionReleaseNotice(false, ok),
         "Released: the players can now watch the whole match."},
        {"session write failed", C::sessionReleaseNotice(false, failed), "Unknown error"},
        {"audio off", C::sessionAudioNotice(true, ok), "Audio disabled for players"},
        {"audio on", C::sessionAudioNotice(false, ok), "Audio enabled for players"},
        {"audio failed", C::sessionAudioNotice(true, failed), "Unknown error"},
        {"collection withdrawn", C::collectionReleaseNotice(true, ok), "Release withdrawn"},
        {"collection released", C::collectionReleaseNotice(false, ok),
         "Players can see the scenes in this collection. Anything you add later becomes visible "
         "immediately."},
        {"dynamic collection", C::collectionReleaseNotice(false, dynamic),
         "Dynamic collections cannot be released."},
        {"collection gone", C::collectionReleaseNotice(false, Result<void>(Failure::notFound("x"))),
         "Unknown error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.toStdString(), c.expected);
    }
}

TEST(ContainerReleaseController, WritesTheFlippedValueAndWaitsForTheFlagToComeBack)
{
    auto visibility = std::make_shared<ScriptedCollectionVisibility>();
    std::vector<std::string> notices;
    ContainerReleaseServices services;
    services.collectionId = "c1";
    services.collectionVisibility = visibility;
    services.notify = [&](const std::string &text) { notices.push_back(text); };
    ContainerReleaseController release(std::move(services));
    release.setHeaderFlags(std::nullopt, std::nullopt);
    EXPECT_FALSE(release.released()) << "no flag counts as not released";
    EXPECT_TRUE(release.audio()) << "no audio flag counts as on";

    // The first toggle starts from "not released" and so writes Players, but the write is refused
    // and the flag stays as it was.
    visibility->answer = Failure::unsupportedOperation("dynamic");
    release.toggleRelease();
    // The notice follows the write asynchronously, so the loop has to turn, for at most five
    // seconds.
    zavro::test::runUntil([&] { return !notices.empty(); }, 5s);
    EXPECT_EQ(notices.back(), "Dynamic collections cannot be released.");
    EXPECT_FALSE(release.released()) << "nothing changes locally";

    visibility->answer = Result<void>();
    // The new value comes in from outside through the header flags. With released now true, the
    // next toggle writes TrainerOnly.
    release.setHeaderFlags(true, std::nullopt);
    release.toggleRelease();
    zavro::test::runUntil([&] { return notices.size() == 2; }, 5s);
    // Guards the indexing below. The refused write counts too, since it was sent before it failed.
    ASSERT_EQ(visibility->writes.size(), 2u);
    EXPECT_EQ(visibility->writes[0].second, CollectionVisibility::Players);
    EXPECT_EQ(visibility->writes[1].second, CollectionVisibility::TrainerOnly);
    EXPECT_EQ(notices.back(), "Release withdrawn");
}

TEST(ContainerReleaseController, AWriteInFlightKeepsItsUseCaseAndIsNotConfirmedOnceTheMenuWent)
{
    QPromise<void> gate;
    gate.start();
    auto held = std::make_shared<HeldCollectionVisibility>(gate.future());
    // A weak pointer observes the use case without keeping it alive.
    const std::weak_ptr<HeldCollectionVisibility> watched = held;
    std::vector<std::string> notices;
    ContainerReleaseServices services;
    services.collectionId = "c1";
    // Moves the test's only strong pointer away; a copy left here would keep the use case alive
    // and the expiry below would not happen.
    services.collectionVisibility = std::move(held);
    services.notify = [&](const std::string &text) { notices.push_back(text); };
    auto release = std::make_unique<ContainerReleaseController>(std::move(services));

    // The write begins and then waits at the gate, so the controller is destroyed in the middle of
    // it.
    release->toggleRelease();
    release.reset();
    ASSERT_FALSE(watched.expired()) << "the write in flight holds its use case";
    // Finishing the promise lets the waiting coroutine resume once the event loop turns.
    gate.finish();
    EXPECT_TRUE(zavro::test::runUntil([&] { return watched.expired(); }, 5s))
        << "the use case goes once its write has answered";
    // Checked only after the use case has gone, when the write has run to its end and a late
    // notice would have been recorded.
    EXPECT_TRUE(notices.empty()) << "no notice for a menu that has gone";
}

} // namespace
} // namespace zavro
