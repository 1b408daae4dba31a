/*
 * Lets a test play the transport: three subjects hold the connection state, the activity flag and
 * the clock holds, the setters push into them, and the overridden getters and streams read them
 * back. What the code under test calls ends up in public counters and lists. A push is recorded
 * first, then waits if holdPushes has set a gate, and last answers with pushFailure or success.
 */
#pragma once

#include "data/repositories/sync/dizuvorare_sync_client.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>

#include <string>
#include <vector>

namespace zavro::test {

/// One organisation's cloud sync transport the test steers; it records every delta and push.
class FakeDizuvorareSyncClient final : public DizuvorareSyncClient
{
public:
    explicit FakeDizuvorareSyncClient(
        std::string orgId, SyncConnectionState initial = SyncConnectionState::Disconnected)
        : m_orgId(std::move(orgId)), m_state(initial)
    {}

    void setState(SyncConnectionState state) { m_state.add(state); }
    void setActive(bool active) { m_activity.add(active); }
    void hold(std::map<std::string, Hlc> held) { m_holds.add(std::move(held)); }

    const std::string &orgId() const override { return m_orgId; }
    SyncConnectionState currentState() const override { return m_state.value(); }
    Stream<SyncConnectionState> state() const override { return m_state.stream(); }
    bool isActive() const override { return m_activity.value(); }
    Stream<bool> activity() const override { return m_activity.stream(); }
    Stream<std::map<std::string, Hlc>> clockHolds() const override { return m_holds.stream(); }
    QCoro::Task<Result<void>> sendDelta() override
    {
        ++deltas;
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> pushChanges(std::vector<ChangeEntry> changes) override
    {
        // Recorded before any wait, so a test sees a push that is still held.
        pushes.push_back(std::move(changes));
        // The local pointer keeps the promise alive during the wait, since releasePushes empties
        // m_gate before it finishes the promise.
        if (const auto gate = m_gate) {
            auto released = gate->future();
            co_await released;
        }
        // Read after the gate opens, so a failure set while a push is held still decides its
        // answer.
        if (pushFailure)
            co_return Failure(*pushFailure);
        co_return Result<void>{};
    }
    /// Pushes from now on are recorded at once and answered only at `releasePushes`.
    void holdPushes()
    {
        // Pushes arriving while this gate is set share it, so one release answers them together.
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void releasePushes()
    {
        // The gate is taken out before it finishes, so a push made in response passes without
        // waiting. Without a gate nothing happens.
        if (const auto gate = std::exchange(m_gate, nullptr))
            gate->finish();
    }
    void dispose() override { disposed = true; }
    void connect() override { ++connects; }
    QCoro::Task<> reconnect() override
    {
        ++reconnects;
        co_return;
    }
    bool helloRequired() const override { return needsHello; }
    void quarantineKeys(const std::vector<std::string> &keys) override
    {
        // Keys add up over the calls, duplicates included; releasing a key does not take it out of
        // this list.
        quarantined.insert(quarantined.end(), keys.begin(), keys.end());
    }
    void releaseQuarantinedKeys(const std::vector<std::string> &keys) override
    {
        released.insert(released.end(), keys.begin(), keys.end());
    }

    int deltas = 0;
    int connects = 0;
    int reconnects = 0;
    bool needsHello = false;
    std::vector<std::string> quarantined;
    std::vector<std::string> released;
    std::vector<std::vector<ChangeEntry>> pushes;
    /// When set, every push is recorded and then fails with it.
    std::optional<Failure> pushFailure;
    bool disposed = false;

private:
    std::shared_ptr<QPromise<void>> m_gate;
    std::string m_orgId;
    BehaviorSubject<SyncConnectionState> m_state;
    BehaviorSubject<bool> m_activity{false};
    BehaviorSubject<std::map<std::string, Hlc>> m_holds{std::map<std::string, Hlc>{}};
};

} // namespace zavro::test
