#pragma once

#include "domain/features/online/online_state_repository.h"

#include <string>
#include <vector>

namespace zavro {

/// Online state the test sets; listeners get the current state first. Keeps the reasons of the
/// refreshes it was asked for.
class FakeOnlineStateRepository : public OnlineStateRepository
{
public:
    /// Starts without any state: the first one a test sets is the first listeners see.
    struct NoStateYet
    {
    };

    FakeOnlineStateRepository() : m_state(online(std::nullopt)) {}
    explicit FakeOnlineStateRepository(OnlineState initial) : m_state(std::move(initial)) {}
    explicit FakeOnlineStateRepository(NoStateYet) {}
    Stream<OnlineState> watch() override { return m_state.stream(); }
    QCoro::Task<> refreshNow(std::string reason) override
    {
        refreshes.push_back(std::move(reason));
        co_return;
    }
    void set(OnlineState state) { m_state.add(std::move(state)); }
    /// A state with only the box's reachability and the network set.
    void publish(bool recorderReachable, ConnectivityStatus network)
    {
        OnlineState state;
        state.recorderReachable = recorderReachable;
        state.network = network;
        m_state.add(state);
    }

    std::vector<std::string> refreshes;

    static OnlineState online(std::optional<ConnectedRecorderInfo> box = std::nullopt)
    {
        OnlineState state;
        state.network = ConnectivityStatus::Wifi;
        state.serverReachable = true;
        state.recorderReachable = box.has_value();
        state.connectedRecorder = std::move(box);
        return state;
    }
    static OnlineState offline()
    {
        OnlineState state;
        state.network = ConnectivityStatus::Offline;
        return state;
    }

private:
    BehaviorSubject<OnlineState> m_state;
};

} // namespace zavro
