#pragma once

#include "domain/features/roster/my_roster_slots_repository.h"

namespace zavro::test {

/// The user's roster slots as a test publishes them; replayed to every new listener.
class FakeMyRosterSlotsRepository : public MyRosterSlotsRepository
{
public:
    Stream<std::optional<std::set<std::string>>> watchMySlotIds() override
    {
        return m_slots.stream();
    }
    void publish(std::optional<std::set<std::string>> slots) { m_slots.add(std::move(slots)); }

private:
    BehaviorSubject<std::optional<std::set<std::string>>> m_slots{std::nullopt};
};

} // namespace zavro::test
