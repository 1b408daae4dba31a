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
