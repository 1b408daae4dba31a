/*
 * Checks how an entity gets its origin and how the watching use case keeps that origin current.
 * resolveEntityOrigin is tested first as a plain function over a table of inputs. The fixture then
 * feeds the use case from fakes for the entity list, the visibility records with their recorders,
 * and the membership hint, and looks at what a listener receives. The use case holds the same
 * shared fakes as the fixture, so a change made through a fixture member reaches the stream during
 * that call.
 */
#include "domain/features/entities/watch_entities_with_origin_use_case_impl.h"

#include "domain/features/account/membership_hint.h"

#include "tests/app/app/auth_fakes.h"
#include "tests/fakes/fake_entities.h"
#include "tests/fakes/fake_entity_visibility_repository.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

Entity originTeam(const std::string &id, const std::string &organization = {})
{
    return Entity{.id = id, .organization = organization, .name = id};
}

// The recorder id may be missing or an empty string. The table uses both forms, and neither leads
// to a recorder origin.
EntityVisibilityRecord seenVia(const std::string &entityId, std::optional<std::string> recorderId)
{
    EntityVisibilityRecord record;
    record.entityId = entityId;
    record.firstSeenViaRecorderId = std::move(recorderId);
    return record;
}

// Each pair is an organisation's name and the ids of its entities. Their order is kept, because
// the table relies on a later organisation beating an earlier one.
MembershipHint hintOf(std::vector<std::pair<std::string, std::vector<std::string>>> orgs)
{
    MembershipHint hint;
    for (auto &[name, ids] : orgs) {
        MembershipHintOrg org;
        org.name = name;
        for (const auto &id : ids)
            org.entities.push_back({id, id});
        hint.organizations.push_back(std::move(org));
    }
    return hint;
}

// useCase has to stay the last member: members are initialised in the order of their declaration,
// and its initialiser reads the three pointers above it.
class EntitiesWithOrigin : public testing::Test
{
public:
    std::shared_ptr<FakeEntities> entities = std::make_shared<FakeEntities>();
    std::shared_ptr<FakeEntityVisibilityRepository> visibility =
        std::make_shared<FakeEntityVisibilityRepository>();
    std::shared_ptr<FakeMembershipHint> hint = std::make_shared<FakeMembershipHint>();
    WatchEntitiesWithOriginUseCaseImpl useCase{entities, visibility, hint};
};

} // namespace

TEST(EntityOrigin, ComesFromTheInboxTheRecorderTheHintOrTheEntityInThatOrder)
{
    struct Case
    {
        const char *name;
        Entity entity;
        std::vector<EntityVisibilityRecord> records;
        std::vector<KnownRecorder> recorders;
        std::optional<MembershipHint> hint;
        EntityOrigin origin;
    };
    const std::vector<KnownRecorder> halle = {{"rec-0042abcdef", "Halle Nord"}};
    // An unknown recorder is named after the last six characters of its id: "rec-00987654" gives
    // "Box 987654", while "r42" is shorter than that and is used whole as "Box r42". Duplicates go
    // to the later one throughout. A later record without a recorder even cancels an earlier one
    // that had one, so the origin falls through to the organisation "FC Nord". When nothing is
    // known, the result is an OrgOrigin with an empty name, not NoOrigin, which the inbox row
    // expects.
    const Case cases[] = {
        {"the inbox, whatever its records say",
         originTeam("entity_inbox_local", "FC Nord"),
         {seenVia("entity_inbox_local", "rec-1")},
         halle,
         hintOf({{"SV", {"entity_inbox_local"}}}),
         NoOrigin{}},
        {"a known recorder by its name",
         originTeam("a", "FC Nord"),
         {seenVia("a", "rec-0042abcdef")},
         halle,
         hintOf({{"SV Süd", {"a"}}}),
         RecorderOrigin{"rec-0042abcdef", "Halle Nord"}},
        {"an unknown recorder by the end of its id",
         originTeam("a"),
         {seenVia("a", "rec-00987654")},
         halle,
         std::nullopt,
         RecorderOrigin{"rec-00987654", "Box 987654"}},
        {"a short recorder id whole",
         originTeam("a"),
         {seenVia("a", "r42")},
         {},
         std::nullopt,
         RecorderOrigin{"r42", "Box r42"}},
        {"an empty recorder id is no recorder",
         originTeam("a", "FC Nord"),
         {seenVia("a", "")},
         halle,
         std::nullopt,
         OrgOrigin{"FC Nord"}},
        {"the later record of an entity wins",
         originTeam("a", "FC Nord"),
         {seenVia("a", "rec-0042abcdef"), seenVia("a", std::nullopt)},
         halle,
         std::nullopt,
         OrgOrigin{"FC Nord"}},
        {"the later of two recorders with one id",
         originTeam("a"),
         {seenVia("a", "r1")},
         {{"r1", "Alt"}, {"r1", "Neu"}},
         std::nullopt,
         RecorderOrigin{"r1", "Neu"}},
        {"the hint's organisation over the entity's",
         originTeam("a", "FC Nord"),
         {},
         {},
         hintOf({{"SV Süd", {"b", "a"}}}),
         OrgOrigin{"SV Süd"}},
        {"the later organisation of the hint",
         originTeam("a"),
         {},
         {},
         hintOf({{"SV Süd", {"a"}}, {"TSV Ost", {"a"}}}),
         OrgOrigin{"TSV Ost"}},
        {"a hint without the entity",
         originTeam("a", "FC Nord"),
         {},
         {},
         hintOf({{"SV Süd", {"b"}}}),
         OrgOrigin{"FC Nord"}},
        {"nothing known", originTeam("a"), {}, {}, std::nullopt, OrgOrigin{""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveEntityOrigin(c.entity, c.records, c.recorders, c.hint), c.origin);
    }
}

TEST_F(EntitiesWithOrigin, StartsEmptyFollowsEveryInputAndPassesAnErrorOn)
{
    // Declared before the subscription, so it is destroyed after it; the listener writes to it by
    // reference.
    std::vector<Result<std::vector<EntityWithOrigin>>> seen;
    auto subscription = useCase.call().listen([&](const auto &value) { seen.push_back(value); });
    ASSERT_EQ(seen.size(), 1u); // the seed, before the entity list has answered
    EXPECT_TRUE(seen.back().ok());
    EXPECT_TRUE(seen.back().value().empty());

    entities->lists.add(std::vector<Entity>{originTeam("b", "FC Nord"), originTeam("a")});
    ASSERT_EQ(seen.size(), 2u);
    const std::vector<EntityWithOrigin> plain = {{originTeam("b", "FC Nord"), OrgOrigin{"FC Nord"}},
                                                 {originTeam("a"), OrgOrigin{""}}};
    EXPECT_EQ(seen.back().value(), plain); // the list's order, not sorted

    // Only the value after the last of these three changes is compared, so the number of emissions
    // in between stays open. Entity "a" now has the record "r1", which the recorder list names
    // "Halle". Entity "b" has no record and takes "SV Süd" from the hint, ahead of its own "FC
    // Nord".
    visibility->setRecords({seenVia("a", "r1")});
    visibility->setKnownRecorders({{"r1", "Halle"}});
    hint->hint.add(hintOf({{"SV Süd", {"b"}}}));
    const std::vector<EntityWithOrigin> resolved = {
        {originTeam("b", "FC Nord"), OrgOrigin{"SV Süd"}},
        {originTeam("a"), RecorderOrigin{"r1", "Halle"}}};
    EXPECT_EQ(seen.back().value(), resolved);

    // The failure replaces the whole list, although the records, recorders and hint still hold
    // usable values.
    entities->lists.add(Failure::network("offline"));
    ASSERT_FALSE(seen.back().ok());
    EXPECT_EQ(seen.back().failure().toString(), Failure::network("offline").toString());
}

TEST_F(EntitiesWithOrigin, ALaterListenerGetsTheLatestListAtOnce)
{
    // Published before call(), so the list already has a value when the first listener arrives and
    // no empty seed is delivered.
    entities->publish({"a"});
    auto stream = useCase.call();
    std::vector<Result<std::vector<EntityWithOrigin>>> first;
    std::vector<Result<std::vector<EntityWithOrigin>>> second;
    auto one = stream.listen([&](const auto &value) { first.push_back(value); });
    ASSERT_EQ(first.size(), 1u); // the inputs' current values, not the seed before them
    EXPECT_EQ(first.back().value().size(), 1u);

    // No input changes between the two listens, so the second listener's single event must be a
    // replay of the latest list.
    auto two = stream.listen([&](const auto &value) { second.push_back(value); });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.back().value(), first.back().value());

    // One publish adds exactly one event for each listener, which takes both from 1 to 2.
    entities->publish({"a", "b"});
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u);
}
