/*
 * Combines the box state, the permission context and the session's live flag into what the screen
 * may offer, and opens the recording dialog unprompted at most once. Each of the three streams
 * stores its part and calls update(), which decides the permission anew, tries the automatic
 * opening, and then signals only if the visible offers changed. After close() nothing updates or
 * opens any more.
 */
#include "app/features/session/view/no_source_recording_offer.h"

#include "app/features/session/session_page_bloc.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_scope.h"
#include "domain/features/permissions/permission_service.h"

#include <QTimer>

namespace zavro {

NoSourceRecordingOffer::NoSourceRecordingOffer(std::string entityId,
                                               NoSourceRecordingServices services, QObject *parent)
    : QObject(parent), m_entityId(std::move(entityId)), m_services(std::move(services))
{
    if (m_services.box) {
        m_boxStates = m_services.box->watch().listen([this](const ZavroBoxState &state) {
            const auto *connected = std::get_if<BoxDiscoveryConnected>(&state.discoveryStatus);
            m_boxId = connected ? std::optional(connected->recorderId) : std::nullopt;
            const auto *refused = std::get_if<BoxDiscoveryIncompatible>(&state.discoveryStatus);
            m_foreignBox = refused && refused->reason == BoxIncompatibility::ForeignBox;
            m_holdsIntent = state.holdsRecordingIntent();
            m_boxSeen = true;
            update();
        });
    }
    if (m_services.permissions)
        m_contexts =
            m_services.permissions->watch().listen([this](const PermissionContext &) { update(); });
    if (m_services.page)
        m_liveFlags = m_services.page->isLiveStream().listen([this](bool live) {
            m_live = live;
            update();
        });
    // Settles the first decision even when no service is given to report a change.
    update();
}

NoSourceRecordingOffer::~NoSourceRecordingOffer()
{
    close();
}

void NoSourceRecordingOffer::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_boxStates.cancel();
    m_liveFlags.cancel();
    m_contexts.cancel();
}

// Passes the connected box's id along with the session, so the answer can change as a box connects
// or leaves; without a connected box the id is empty.
Decision NoSourceRecordingOffer::decide() const
{
    if (!m_services.permissions || !m_services.permissionService)
        return Decision::allowed();
    return m_services.permissionService->decide(m_services.permissions->current(),
                                                Permission::StartRecording,
                                                SessionScope{m_entityId, m_boxId});
}

void NoSourceRecordingOffer::update()
{
    if (m_closed)
        return;
    m_decision = decide();
    maybeOpenByItself();
    // signInOffered() needs no place in the pair: it follows boxNotLinked() and a callback set at
    // construction.
    const std::pair shown{startOffered(), boxNotLinked()};
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT changed();
}

void NoSourceRecordingOffer::maybeOpenByItself()
{
    if (m_autoOpenHandled || !m_services.openDialog)
        return;
    // Wait for the box's first word: it may be about to record already.
    if (m_services.box && !m_boxSeen)
        return;
    // Settled for good: if the box later drops its intent, the dialog still does not open by
    // itself.
    if (m_holdsIntent) {
        m_autoOpenHandled = true;
        return;
    }
    if (!m_live)
        return;
    const auto *loaded =
        m_services.page ? std::get_if<SessionPageLoaded>(&m_services.page->state()) : nullptr;
    if (loaded && !loaded->session().media.empty()) {
        m_autoOpenHandled = true;
        return;
    }
    // A right that comes later (a box that connects) may still open it.
    if (!m_decision.isAllowed())
        return;
    // Set before the dialog is queued, so another update in the meantime cannot queue a second
    // one.
    m_autoOpenHandled = true;
    // Runs from the event loop, outside the stream callback or constructor that led here. Having
    // this as context drops the call if the object is destroyed first, and the inner check covers
    // a close() in between.
    QTimer::singleShot(0, this, [this] {
        if (!m_closed)
            m_services.openDialog();
    });
}

void NoSourceRecordingOffer::start()
{
    if (!m_closed && startOffered())
        m_services.openDialog();
}

void NoSourceRecordingOffer::signInAsBoxAdmin()
{
    if (!m_closed && signInOffered())
        m_services.signInAsBoxAdmin();
}

} // namespace zavro
