#pragma once

#include "core/state/state_container_base.h"
#include "core/stream/stream.h"

#include <utility>

namespace zavro {

/// A state container over a plain value State with `operator==`. The state is replaced as a
/// whole, so a view never sees half a change.
template <typename State> class StateContainer : public StateContainerBase
{
public:
    explicit StateContainer(State initial, QObject *parent = nullptr)
        : StateContainerBase(parent), m_state(std::move(initial))
    {}
    ~StateContainer() override { StateContainerBase::close(); }

    const State &state() const { return m_state; }
    /// Every later state, once each and in order; the current one is state(). Ends on close().
    Stream<State> states() const { return m_states.stream(); }

protected:
    /// Publishes `next` (stateChanged(), then the stream) unless the container is closed or
    /// `next` equals the current state.
    void setState(State next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        // Listeners get their own copy: one that sets a newer state must not change what the
        // listeners after it are handed.
        const State published = m_state;
        Q_EMIT stateChanged();
        m_states.add(published);
    }

    void finishClose() override { m_states.close(); }

private:
    State m_state;
    StreamController<State> m_states;
};

} // namespace zavro
