#pragma once

#include "domain/features/entity_hub/entity_visibility_repository.h"

namespace zavro::test {

/// Visible entity ids that a test sets; replayed to every new listener.
class FakeEntityVisibilityRepository : public EntityVisibilityRepository
{
public:
    explicit FakeEntityVisibilityRepository(std::set<std::string> visible = {})
        : m_visible(std::move(visible))
    {}
    Stream<std::set<std::string>> watchVisibleEntityIds() override { return m_visible.stream(); }
    void setVisible(std::set<std::string> visible) { m_visible.add(std::move(visible)); }

private:
    BehaviorSubject<std::set<std::string>> m_visible;
};

} // namespace zavro::test
