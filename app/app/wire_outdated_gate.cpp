#include "app/app/wire_outdated_gate.h"

namespace zavro {

WireOutdatedGate::WireOutdatedGate(Stream<SyncConnectionState> connectionStates,
                                   std::function<void()> openUpdateFlow, QObject *parent)
    : QObject(parent), m_openUpdateFlow(std::move(openUpdateFlow))
{
    m_subscription = connectionStates.listen([this](SyncConnectionState state) {
        const bool outdated = state == SyncConnectionState::WireOutdated;
        if (outdated == m_wireOutdated)
            return;
        m_wireOutdated = outdated;
        Q_EMIT changed();
    });
}

WireOutdatedGate::~WireOutdatedGate() = default;

QString WireOutdatedGate::title() const
{
    return m_english ? QStringLiteral("App update required")
                     : QStringLiteral("App-Update erforderlich");
}

QString WireOutdatedGate::message() const
{
    return m_english ? QStringLiteral("This version of Zavro can no longer talk to the server. "
                                      "Please update the app so your data keeps syncing.")
                     : QStringLiteral("Diese Version von Zavro spricht nicht mehr mit dem Server. "
                                      "Bitte aktualisiere die App, damit deine Daten weiter "
                                      "synchronisiert werden.");
}

QString WireOutdatedGate::updateLabel() const
{
    return m_english ? QStringLiteral("Update now") : QStringLiteral("Jetzt aktualisieren");
}

void WireOutdatedGate::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    Q_EMIT changed();
}

void WireOutdatedGate::openUpdateFlow()
{
    if (m_openUpdateFlow)
        m_openUpdateFlow();
}

} // namespace zavro

#include "moc_wire_outdated_gate.cpp"
