#pragma once

#include "domain/features/entity_hub/entity_visibility_repository.h"

namespace zavro::test {

/// Visible entity ids, decisions and known recorders that a test sets; each replayed to every new
/// listener.
class FakeEntityVisibilityRepository : public EntityVisibilityRepository
{
public:
    explicit FakeEntityVisibilityRepository(std::set<std::string> visible = {})
        : m_visible(std::move(visible))
    {}
    Stream<std::set<std::string>> watchVisibleEntityIds() override { return m_visible.stream(); }
    Stream<std::vector<EntityVisibilityRecord>> watchAll() override { return m_records.stream(); }
    Stream<std::vector<KnownRecorder>> watchKnownRecorders() override
    {
        return m_recorders.stream();
    }
    void setVisible(std::set<std::string> visible) { m_visible.add(std::move(visible)); }
    void setRecords(std::vector<EntityVisibilityRecord> records)
    {
        m_records.add(std::move(records));
    }
    void setKnownRecorders(std::vector<KnownRecorder> recorders)
    {
        m_recorders.add(std::move(recorders));
    }

private:
    BehaviorSubject<std::set<std::string>> m_visible;
    BehaviorSubject<std::vector<EntityVisibilityRecord>> m_records{
        std::vector<EntityVisibilityRecord>{}};
    BehaviorSubject<std::vector<KnownRecorder>> m_recorders{std::vector<KnownRecorder>{}};
};

} // namespace zavro::test
