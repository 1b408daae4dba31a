/*
 * Reduces the stream of connection states to one flag for the view and passes the user's request
 * on to the update flow callback.
 */
#include "app/app/wire_outdated_gate.h"

namespace zavro {

WireOutdatedGate::WireOutdatedGate(Stream<SyncConnectionState> connectionStates,
                                   std::function<void()> openUpdateFlow, QObject *parent)
    : QObject(parent), m_openUpdateFlow(std::move(openUpdateFlow))
{
    m_subscription = connectionStates.listen([this](SyncConnectionState state) {
        const bool outdated = state == SyncConnectionState::WireOutdated;
        // The flag starts false, so changed() fires only on entering or leaving WireOutdated, not
        // on moves between other states.
        if (outdated == m_wireOutdated)
            return;
        m_wireOutdated = outdated;
        Q_EMIT changed();
    });
}

WireOutdatedGate::~WireOutdatedGate() = default;

void WireOutdatedGate::openUpdateFlow()
{
    if (m_openUpdateFlow)
        m_openUpdateFlow();
}

} // namespace zavro

#include "moc_wire_outdated_gate.cpp"
