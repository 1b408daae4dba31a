#pragma once

#include "domain/features/online/online_state_repository.h"

namespace zavro {

/// Online state the test sets; listeners get the current state first.
class FakeOnlineStateRepository : public OnlineStateRepository
{
public:
    FakeOnlineStateRepository() : m_state(online(std::nullopt)) {}
    explicit FakeOnlineStateRepository(OnlineState initial) : m_state(std::move(initial)) {}
    Stream<OnlineState> watch() override { return m_state.stream(); }
    QCoro::Task<> refreshNow(std::string) override { co_return; }
    void set(OnlineState state) { m_state.add(std::move(state)); }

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
