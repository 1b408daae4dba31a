/*
 * Covers where a single entity comes from: the server first, then the box's list, and failing
 * both, the server's failure. The choice is checked as a plain function over ready-made results,
 * then the use case is run without a box. The inbox id is a case of its own, answered with the
 * fixed inbox entity whatever happens to the inbox count.
 */
#include "domain/features/entities/watch_entity_use_case.h"

#include "domain/features/entities/watch_entities_use_case_impl.h"

#include "tests/fakes/fake_inbox_repo.h"
#include "tests/fakes/fake_server_repo.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

Entity entityTeam(const std::string &id, const std::string &name)
{
    return Entity{.id = id, .name = name};
}

TEST(WatchEntity, TheServerWinsThenTheBoxsVisibleTeamThenTheServersFailure)
{
    const auto notFound = Failure::notFound("Entity with id t1 not found.");
    const Result<std::vector<Entity>> boxOffers = std::vector<Entity>{entityTeam("t1", "Box team")};
    const Result<std::vector<Entity>> boxOffersOthers =
        std::vector<Entity>{entityTeam("t2", "Other")};
    const Result<std::vector<Entity>> boxFails = Failure::network("offline");
    struct Case
    {
        const char *what;
        Result<Entity> server;
        Result<std::vector<Entity>> box;
        std::optional<std::string> name; // none: the server's failure
    };
    // In the third row the box's list is a success but holds only "t2", so being reachable is not
    // enough: the id has to match "t1". In the last row the box fails with a network error, which
    // must not replace the server's answer.
    const Case cases[] = {
        {"the server has it", entityTeam("t1", "Cloud team"), boxOffers, "Cloud team"},
        {"only the box offers it", notFound, boxOffers, "Box team"},
        {"the box offers another team", notFound, boxOffersOthers, std::nullopt},
        {"a failing box list counts as none", notFound, boxFails, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = chooseEntity("t1", c.server, c.box);
        if (c.name) {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen.value().name, *c.name);
        } else {
            ASSERT_FALSE(chosen);
            EXPECT_EQ(chosen.failure().kind(), FailureKind::NotFound);
            // The message is compared as well as the kind, so a new not-found failure with a
            // different text would not pass for the server's own.
            EXPECT_EQ(chosen.failure().message(), notFound.message());
        }
    }
}

TEST(WatchEntity, WithoutABoxTheServersFailureAndTheInboxIsAlwaysTheInbox)
{
    auto server = std::make_shared<FakeServerRepo>();
    auto inbox = std::make_shared<test::FakeInboxRepo>();
    // A null box source is a valid setup, and the server's result then stands alone.
    WatchEntityUseCase useCase(server, nullptr, inbox);

    std::optional<Result<Entity>> team;
    auto teamListening =
        useCase.call("t1").listen([&](const Result<Entity> &value) { team = value; });
    ASSERT_TRUE(team);
    ASSERT_FALSE(*team);
    EXPECT_EQ(team->failure().message(),
              std::optional<std::string>("Entity with id t1 not found."));

    std::vector<Result<Entity>> shared;
    auto inboxListening =
        useCase.call("entity_inbox_local").listen([&](const Result<Entity> &value) {
            shared.push_back(value);
        });
    // The count first fails and then becomes 2. Neither may show in the stream, which keeps giving
    // the same successful entity.
    inbox->failCount(Failure::unknown("broken"));
    inbox->setSavedSceneCount(2);
    // Needed before the loop, which would pass without checking a thing if nothing had been
    // emitted. Only a lower bound is set, so repeated values are allowed.
    ASSERT_GE(shared.size(), 2u);
    for (const auto &value : shared) {
        ASSERT_TRUE(value);
        EXPECT_EQ(value.value(), inboxEntity());
    }
}

} // namespace
