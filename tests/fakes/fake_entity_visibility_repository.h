/*
 * Holds a status word per entity id and derives the visible set from it: methods that change
 * decisions end in publish, which rebuilds the set and pushes it into the subject behind both
 * visible-id streams. setVisible, setRecords and setKnownRecorders push straight into a stream
 * without touching the decisions. Counters and lists keep the recorder connects and stored
 * decisions for the test to check.
 */
#pragma once

#include "domain/features/entity_hub/entity_visibility_repository.h"

#include <map>
#include <optional>

namespace zavro::test {

/// Visible entity ids, decisions and known recorders that a test sets; each replayed to every new
/// listener. The decisions the sync engine reads and writes are kept per entity ("visible" or
/// "hidden").
class FakeEntityVisibilityRepository : public EntityVisibilityRepository
{
public:
    explicit FakeEntityVisibilityRepository(std::set<std::string> visible = {})
        : m_visible(std::move(visible))
    {
        // Each initially visible id also gets a decision; otherwise the first publish would drop
        // it from the set.
        for (const auto &id : m_visible.value())
            decisions[id] = "visible";
    }
    Stream<std::set<std::string>> watchVisibleEntityIds() override { return m_visible.stream(); }
    Stream<std::vector<EntityVisibilityRecord>> watchAll() override { return m_records.stream(); }
    Stream<std::vector<KnownRecorder>> watchKnownRecorders() override
    {
        return m_recorders.stream();
    }
    // Changes only the stream. The next publish replaces this set with the one derived from
    // decisions.
    void setVisible(std::set<std::string> visible) { m_visible.add(std::move(visible)); }
    void setRecords(std::vector<EntityVisibilityRecord> records)
    {
        m_records.add(std::move(records));
    }
    void setKnownRecorders(std::vector<KnownRecorder> recorders)
    {
        m_recorders.add(std::move(recorders));
    }

    Stream<std::set<std::string>> watchVisibleEntityIdsUnfiltered() override
    {
        return m_visible.stream();
    }
    QCoro::Task<Result<std::vector<std::string>>>
    filterUndecided(std::vector<std::string> entityIds) override
    {
        std::vector<std::string> undecided;
        // Any decision, "hidden" included, drops an id; the others keep their order and
        // duplicates. With "a" hidden, the list a, b, b gives b, b.
        for (auto &id : entityIds)
            if (!decisions.contains(id))
                undecided.push_back(std::move(id));
        co_return undecided;
    }
    QCoro::Task<Result<void>> markVisibleFromDizuvorare(std::string displayName,
                                                        std::string entityId) override
    {
        // emplace inserts only a missing id, so an earlier decision is never overwritten here, and
        // in that case neither the name changes nor a new set is published.
        if (decisions.emplace(entityId, "visible").second) {
            names[entityId] = std::move(displayName);
            publish();
        }
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> removeEntries(std::vector<std::string> entityIds) override
    {
        // A removed id counts as undecided again, so filterUndecided returns it; its entry in
        // names stays.
        for (const auto &id : entityIds)
            decisions.erase(id);
        publish();
        co_return Result<void>{};
    }
    /// A decision the user took.
    void decide(const std::string &entityId, const std::string &status)
    {
        decisions[entityId] = status;
        publish();
    }

    QCoro::Task<Result<void>> recordDecisions(std::vector<EntityDecision> list) override
    {
        // Counted before the failure check, so refused calls count too, although nothing of their
        // list is stored.
        ++recordDecisionsCalls;
        if (decisionsFailure)
            co_return *decisionsFailure;
        for (const auto &decision : list) {
            decisions[decision.entityId] = entityVisibilityStatusWord(decision.status);
            names[decision.entityId] = decision.displayName;
            recorded.push_back(decision);
        }
        // One publish after the loop gives listeners a single new set for the whole batch; an
        // empty list sends none.
        if (!list.empty())
            publish();
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> setStatus(std::string entityId,
                                        EntityVisibilityStatus status) override
    {
        // Only an existing decision can change. An unknown entity stays undecided, and the call
        // still answers success.
        if (decisions.contains(entityId)) {
            decisions[entityId] = entityVisibilityStatusWord(status);
            publish();
        }
        co_return Result<void>{};
    }
    QCoro::Task<Result<RecorderConnectResult>>
    recordRecorderConnect(std::string recorderId, std::string displayName,
                          std::vector<std::string> entityIds) override
    {
        RecorderConnectResult result;
        // Must be read before the name is stored below, or every recorder would look known. The
        // first connect of an id gives true, the second false.
        result.isNewRecorder = !knownRecorderNames.contains(recorderId);
        // The undecided ids are only reported; connecting a recorder decides nothing about them.
        for (const auto &id : entityIds)
            if (!decisions.contains(id))
                result.undecidedEntityIds.push_back(id);
        knownRecorderNames[recorderId] = std::move(displayName);
        ++recordConnectCalls;
        co_return result;
    }

    std::map<std::string, std::string> decisions;
    std::map<std::string, std::string> names;
    /// Every decision `recordDecisions` stored, in order.
    std::vector<EntityDecision> recorded;
    /// The display name each box was last recorded with.
    std::map<std::string, std::string> knownRecorderNames;
    int recordConnectCalls = 0;
    int recordDecisionsCalls = 0;
    /// What `recordDecisions` answers instead of storing, when set.
    std::optional<Failure> decisionsFailure;

private:
    void publish()
    {
        // Built from scratch, so hidden and removed ids fall out: "a" visible and "b" hidden give
        // a set with just "a". It is sent even when equal to the last one.
        std::set<std::string> visible;
        for (const auto &[id, status] : decisions)
            if (status == "visible")
                visible.insert(id);
        m_visible.add(std::move(visible));
    }

    BehaviorSubject<std::set<std::string>> m_visible;
    BehaviorSubject<std::vector<EntityVisibilityRecord>> m_records{
        std::vector<EntityVisibilityRecord>{}};
    BehaviorSubject<std::vector<KnownRecorder>> m_recorders{std::vector<KnownRecorder>{}};
};

} // namespace zavro::test
