#pragma once

#include "crdt/clock/hlc_clock.h"

namespace zavro::test {

/// A fresh clock of one node for the writers under test.
inline HlcClock schemaClock()
{
    return HlcClock::create("node-a").value();
}

} // namespace zavro::test
