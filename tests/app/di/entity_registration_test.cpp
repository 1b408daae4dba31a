/*
 * Checks the entity registration from its inputs to the rows a selector shows. For each case a
 * fresh locator gets fakes for the entity list, the visibility records and the membership hint,
 * and initEntities() wires the origin use case over them. The test then feeds the fakes, builds
 * the selector model on the use case's stream and compares its rows with the expected names and
 * origins.
 */
#include "app/di/entity_registration.h"

#include "app/shared/views/entity_selector/entity_selector_model.h"
#include "core/locator/service_locator.h"
#include "domain/features/account/membership_hint.h"
#include "domain/features/entities/watch_entities_with_origin_use_case.h"

#include "tests/app/app/auth_fakes.h"
#include "tests/fakes/fake_entities.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

struct Row
{
    std::string name;
    std::string origin;
    // The comparison of whole row lists in the test rests on this operator.
    bool operator==(const Row &) const = default;
};

// GoogleTest finds this operator for its failure messages; without it a mismatch would print raw
// bytes.
std::ostream &operator<<(std::ostream &out, const Row &row)
{
    return out << row.name << " (" << row.origin << ")";
}

std::vector<Row> registrationRows(const EntitySelectorModel &model)
{
    // Reads through the model's roles, as a view does. An unset value turns into an empty string,
    // so a missing origin compares equal to "".
    std::vector<Row> result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto index = model.index(row);
        result.push_back(
            {model.data(index, EntitySelectorModel::NameRole).toString().toStdString(),
             model.data(index, EntitySelectorModel::OriginTextRole).toString().toStdString()});
    }
    return result;
}

EntityVisibilityRecord viaRecorder(const std::string &entityId, const std::string &recorderId)
{
    // Only the entity and the recorder that first showed it are set; the other fields keep their
    // defaults.
    EntityVisibilityRecord record;
    record.entityId = entityId;
    record.firstSeenViaRecorderId = recorderId;
    return record;
}

} // namespace

TEST(EntityRegistration, TheSelectorListsTheRegisteredEntitiesByNameWithTheirOrigins)
{
    struct Case
    {
        const char *name;
        std::vector<Entity> entities;
        std::vector<EntityVisibilityRecord> records;
        std::vector<KnownRecorder> recorders;
        std::vector<Row> rows;
    };
    // In the first case a names its own organisation, while b and c get FC Nord from the hint.
    // With a single organisation in the second, the origin is left blank. In the third, rec-1 is
    // known by name, and the unknown rec-00abcdef12 is shown by its last six characters as "Box
    // cdef12".
    const Case cases[] = {
        {"organisations from the hint and the entity, sorted regardless of case",
         {{.id = "c", .name = "c-Jugend"},
          {.id = "a", .organization = "TSV Ost", .name = "A-Jugend"},
          {.id = "b", .name = "B-Jugend"}},
         {},
         {},
         {{"A-Jugend", "TSV Ost"}, {"B-Jugend", "FC Nord"}, {"c-Jugend", "FC Nord"}}},
        {"one organisation shows no subtitles",
         {{.id = "b", .name = "B-Jugend"}, {.id = "c", .name = "C-Jugend"}},
         {},
         {},
         {{"B-Jugend", ""}, {"C-Jugend", ""}}},
        {"a known and an unknown box, and the inbox without an origin",
         {{.id = "entity_inbox_local", .name = "Geteilt mit mir"},
          {.id = "x", .name = "Herren"},
          {.id = "y", .name = "Damen"},
          {.id = "b", .name = "B-Jugend"}},
         {viaRecorder("x", "rec-1"), viaRecorder("y", "rec-00abcdef12")},
         {{"rec-1", "Halle Nord"}},
         {{"B-Jugend", "FC Nord"},
          {"Damen", "Box cdef12"},
          {"Geteilt mit mir", ""},
          {"Herren", "Halle Nord"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new locator for each case keeps records and recorders of one case out of the next.
        ServiceLocator locator;
        auto entities = std::make_shared<FakeEntities>();
        auto visibility = std::make_shared<FakeEntityVisibilityRepository>();
        auto hint = std::make_shared<FakeMembershipHint>();
        // The fakes go in before initEntities(), which builds on what is registered.
        ServiceReplacements::replace<WatchEntitiesUseCase>(locator, entities);
        ServiceReplacements::replace<EntityVisibilityRepository>(locator, visibility);
        ServiceReplacements::replace<WatchMembershipHintUseCase>(locator, hint);
        runTask(initEntities(locator));

        MembershipHint membership;
        // The hint is the same in all cases. It spells c's name "c-Jugend", yet the second case
        // expects "C-Jugend": the name comes from the entity, the hint gives only the
        // organisation.
        membership.organizations.push_back(
            {.name = "FC Nord", .entities = {{"b", "B-Jugend"}, {"c", "c-Jugend"}}});
        hint->hint.add(membership);
        visibility->setRecords(c.records);
        visibility->setKnownRecorders(c.recorders);
        entities->lists.add(c.entities);

        EntitySelectorModel model(locator.get<WatchEntitiesWithOriginUseCase>()->call(),
                                  std::nullopt, [](const std::string &) {});
        // Read right after construction without running an event loop, so the values fed above
        // must reach the model synchronously.
        EXPECT_EQ(registrationRows(model), c.rows);
    }
}
