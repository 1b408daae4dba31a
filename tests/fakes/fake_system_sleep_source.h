#pragma once

#include "app/app/desktop_lifecycle.h"

namespace zavro::test {

/// The system's sleep as a test announces it.
class FakeSystemSleepSource : public SystemSleepSource
{
public:
    Stream<bool> sleeping() const override { return m_sleeping.stream(); }
    void goToSleep() { m_sleeping.add(true); }
    void wakeUp() { m_sleeping.add(false); }

private:
    StreamController<bool> m_sleeping;
};

} // namespace zavro::test
