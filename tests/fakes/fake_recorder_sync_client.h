/*
 * Each setter feeds one subject, and the matching getter and stream both read that subject, so a
 * value a test sets is the current value as well as an event. Outgoing calls only land in public
 * counters and lists and report success. Neither a hello nor a push moves the connection state, so
 * a test that wants a handshake to end in a connection calls `setState` itself.
 */
#pragma once

#include "data/repositories/sync/recorder_sync_client.h"

#include <vector>

namespace zavro::test {

/// A box sync transport the test steers: it publishes the states, activity, holds and refusals
/// the test sets, and records every hello and push.
class FakeRecorderSyncClient final : public RecorderSyncClient
{
public:
    explicit FakeRecorderSyncClient(SyncConnectionState initial = SyncConnectionState::Disconnected)
        : m_state(initial)
    {}

    void setState(SyncConnectionState state) { m_state.add(state); }
    void setActive(bool active) { m_activity.add(active); }
    void hold(std::map<std::string, Hlc> held) { m_holds.add(std::move(held)); }
    void reject(std::optional<RecorderSyncRejection> rejection) { m_rejection.add(rejection); }

    SyncConnectionState currentState() const override { return m_state.value(); }
    Stream<SyncConnectionState> state() const override { return m_state.stream(); }
    bool isActive() const override { return m_activity.value(); }
    Stream<bool> activity() const override { return m_activity.stream(); }
    Stream<std::map<std::string, Hlc>> clockHolds() const override { return m_holds.stream(); }
    Stream<std::optional<RecorderSyncRejection>> rejection() const override
    {
        return m_rejection.stream();
    }
    QCoro::Task<Result<void>> sendHello() override
    {
        // A QCoro task runs as soon as it is called, so the count has risen even when nobody
        // awaits the result.
        ++hellos;
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> pushChanges(std::vector<ChangeEntry> changes) override
    {
        // One entry per call, so `pushes.size()` counts pushes and not changes; an empty push is
        // kept too.
        pushes.push_back(std::move(changes));
        co_return Result<void>{};
    }
    void dispose() override { disposed = true; }
    std::optional<std::map<std::string, Hlc>>
    lastPeerVersionVector(const std::optional<std::string> &orgId) const override
    {
        // No organisation and an empty id share the key "". An unknown key gives none, which
        // differs from a stored but empty vector.
        const auto it = peerVectors.find(orgId.value_or(""));
        if (it == peerVectors.end())
            return std::nullopt;
        return it->second;
    }

    /// The box's reported vectors by organisation ("" for the unscoped one).
    std::map<std::string, std::map<std::string, Hlc>> peerVectors;

    int hellos = 0;
    std::vector<std::vector<ChangeEntry>> pushes;
    bool disposed = false;

private:
    BehaviorSubject<SyncConnectionState> m_state;
    BehaviorSubject<bool> m_activity{false};
    BehaviorSubject<std::map<std::string, Hlc>> m_holds{std::map<std::string, Hlc>{}};
    BehaviorSubject<std::optional<RecorderSyncRejection>> m_rejection{
        std::optional<RecorderSyncRejection>{}};
};

} // namespace zavro::test
