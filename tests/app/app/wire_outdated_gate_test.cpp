#include "app/app/wire_outdated_gate.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(WireOutdatedGate, BlocksExactlyWhileTheCloudSaysTheWireIsOutdated)
{
    BehaviorSubject<SyncConnectionState> states{SyncConnectionState::Connected};
    int updates = 0;
    WireOutdatedGate gate(states.stream(), [&] { ++updates; });
    int changes = 0;
    QObject::connect(&gate, &WireOutdatedGate::changed, [&] { ++changes; });
    EXPECT_FALSE(gate.wireOutdated());

    states.add(SyncConnectionState::WireOutdated);
    EXPECT_TRUE(gate.wireOutdated());
    states.add(SyncConnectionState::WireOutdated);
    EXPECT_EQ(changes, 1);

    gate.openUpdateFlow();
    EXPECT_EQ(updates, 1);

    states.add(SyncConnectionState::Error);
    EXPECT_FALSE(gate.wireOutdated());
    EXPECT_EQ(changes, 2);
}

TEST(WireOutdatedGate, ShowsGermanUntilTheCatalogueIsEnglish)
{
    BehaviorSubject<SyncConnectionState> states{SyncConnectionState::WireOutdated};
    WireOutdatedGate gate(states.stream(), {});
    EXPECT_EQ(gate.title(), "App-Update erforderlich");
    EXPECT_EQ(gate.updateLabel(), "Jetzt aktualisieren");
    gate.setEnglish(true);
    EXPECT_EQ(gate.title(), "App update required");
    EXPECT_EQ(gate.updateLabel(), "Update now");
    EXPECT_EQ(gate.message(), "This version of Zavro can no longer talk to the server. Please "
                              "update the app so your data keeps syncing.");
}
