#include "app/features/recorder_entity_setup/entity_management_model.h"

#include "app/features/recorder_entity_setup/recorder_entity_setup_kinds.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

using S = EntityVisibilityStatus;

EntityVisibilityRecord managedTeam(const std::string &id, S status,
                                   std::optional<std::string> box = std::nullopt,
                                   std::optional<std::string> name = std::nullopt)
{
    return EntityVisibilityRecord{.entityId = id,
                                  .status = status,
                                  .displayNameCache = name.value_or("Team " + id),
                                  .firstSeenViaRecorderId = std::move(box)};
}

/// The stored decisions the test publishes by hand; a status write is only recorded, so a
/// test decides when the store's next list comes and what it says.
class ScriptedVisibility final : public EntityVisibilityRepository
{
public:
    Stream<std::set<std::string>> watchVisibleEntityIds() override { return m_ids.stream(); }
    Stream<std::vector<EntityVisibilityRecord>> watchAll() override { return m_records.stream(); }
    Stream<std::vector<KnownRecorder>> watchKnownRecorders() override { return m_known.stream(); }
    QCoro::Task<Result<void>> setStatus(std::string entityId, S status) override
    {
        writes.emplace_back(entityId, status);
        co_return Result<void>{};
    }
    void publish(std::vector<EntityVisibilityRecord> records) { m_records.add(std::move(records)); }

    std::vector<std::pair<std::string, S>> writes;

private:
    BehaviorSubject<std::set<std::string>> m_ids{std::set<std::string>{}};
    BehaviorSubject<std::vector<EntityVisibilityRecord>> m_records;
    BehaviorSubject<std::vector<KnownRecorder>> m_known{std::vector<KnownRecorder>{}};
};

std::vector<std::string> ids(const std::vector<EntityVisibilityRecord> &records)
{
    std::vector<std::string> out;
    for (const auto &record : records)
        out.push_back(record.entityId);
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

TEST(EntityManagementModel, APendingToggleSurvivesAStaleUpdateUntilOneCarriesTheTeam)
{
    auto store = std::make_shared<ScriptedVisibility>();
    EntityManagementServices services;
    services.visibility = store;
    EntityManagementModel model(services);
    EXPECT_FALSE(model.loaded());
    store->publish(
        {managedTeam("a", S::Visible), managedTeam("b", S::Visible), managedTeam("c", S::Hidden)});
    ASSERT_TRUE(model.loaded());
    EXPECT_EQ(ids(model.visibleRecords()), (Ids{"a", "b"}));
    EXPECT_EQ(ids(model.hiddenRecords()), (Ids{"c"}));

    model.toggle("a");
    EXPECT_EQ(ids(model.visibleRecords()), (Ids{"b"}));
    EXPECT_EQ(ids(model.hiddenRecords()), (Ids{"a", "c"}));
    ASSERT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(store->writes[0], std::make_pair(std::string("a"), S::Hidden));

    // An update from before the write still says visible: the card stays hidden, and the mark
    // is cleared by it.
    store->publish(
        {managedTeam("a", S::Visible), managedTeam("b", S::Visible), managedTeam("c", S::Hidden)});
    EXPECT_EQ(ids(model.hiddenRecords()), (Ids{"a", "c"}));
    // The next one is believed: the write failed, so the card goes back.
    store->publish(
        {managedTeam("a", S::Visible), managedTeam("b", S::Visible), managedTeam("c", S::Hidden)});
    EXPECT_EQ(ids(model.visibleRecords()), (Ids{"b", "a"}));
    EXPECT_EQ(ids(model.hiddenRecords()), (Ids{"c"}));
}

TEST(EntityManagementModel, UpdatesMoveAndRemoveCardsButAddNone)
{
    auto store = std::make_shared<ScriptedVisibility>();
    EntityManagementServices services;
    services.visibility = store;
    EntityManagementModel model(services);
    store->publish(
        {managedTeam("a", S::Visible), managedTeam("b", S::Hidden), managedTeam("c", S::Hidden)});

    // Changed elsewhere: a hidden team goes to the end of the shown ones, a shown one to the
    // top of the hidden ones; a deleted record goes; a new one waits for the next visit.
    store->publish({managedTeam("c", S::Visible), managedTeam("a", S::Hidden),
                    managedTeam("new", S::Visible)});
    EXPECT_EQ(ids(model.visibleRecords()), (Ids{"c"}));
    EXPECT_EQ(ids(model.hiddenRecords()), (Ids{"a"}));

    // Two quick toggles store both choices; the last one stands.
    model.toggle("c");
    model.toggle("c");
    EXPECT_EQ(ids(model.visibleRecords()), (Ids{"c"}));
    ASSERT_EQ(store->writes.size(), 2u);
    EXPECT_EQ(store->writes.back().second, S::Visible);
}

TEST(EntityManagementModel, CardsNameTheBoxOrTheCloudTheyCameFrom)
{
    auto store = std::make_shared<ScriptedVisibility>();
    BehaviorSubject<BoxDiscoveryStatus> box{BoxDiscoveryStatus{BoxDiscoveryNotFound{}}};
    EntityManagementServices services;
    services.visibility = store;
    services.boxStatus = box.stream();
    services.orgName = "SV Musterstadt";
    EntityManagementModel model(services);
    store->publish({managedTeam("a", S::Visible, "rec-1"), managedTeam("b", S::Visible),
                    managedTeam("c", S::Hidden, std::nullopt, std::string())});
    const auto row = [&](int index) { return model.visibleRows()->rows()[index].toMap(); };
    EXPECT_EQ(row(0)["originLabel"].toString(), "rec-1");
    EXPECT_EQ(row(1)["origin"].toInt(), static_cast<int>(EntityOrigin::Cloud));
    EXPECT_EQ(row(1)["originLabel"].toString(), "SV Musterstadt");
    // Without a stored name the card shows the id.
    EXPECT_EQ(model.hiddenRows()->rows()[0].toMap()["title"].toString(), "c");

    BoxDiscoveryConnected connected;
    connected.recorderId = "rec-1";
    connected.name = "Halle Nord";
    box.add(connected);
    EXPECT_EQ(row(0)["originLabel"].toString(), "Halle Nord");
}
