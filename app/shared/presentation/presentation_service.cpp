/*
 * Drives a mirror on an external display through two method channels, one for calls to the host
 * and one for calls from it. Presenting on a listed display starts a one-shot timer that re-arms
 * itself, and each tick serializes the current snapshot and sends it if its text changed. A
 * snapshot bound to a playback handle first needs a mirror lease, which stays a candidate until
 * the host acknowledges a revision that carried it. Every way of ending the output stops
 * publishing and releases the leases together, because a candidate's revision range is only
 * meaningful within one run of the numbering.
 */
#include "app/shared/presentation/presentation_service.h"

#include "app/shared/channels/method_channel.h"
#include "core/async/timer_source.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <cmath>

namespace zavro {

namespace {

constexpr const char *notRegistered = "Presentation channel is not registered";

// Rounds a numeric value to whole pixels: 1919.6 gives 1920, while 1e13, NaN, a boolean or the
// text "1920" gives 0. Booleans and strings are excluded by type because QVariant would otherwise
// convert them to numbers.
std::int64_t pixels(const QVariant &value)
{
    // A peer can send a non-finite or huge number; either is no size.
    if (value.typeId() == QMetaType::Bool || !value.canConvert<double>() ||
        value.typeId() == QMetaType::QString)
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > 1e12)
        return 0;
    return std::llround(number);
}

} // namespace

ExternalDisplay ExternalDisplay::fromMap(const QVariant &value)
{
    // A value that is not a map becomes an empty one, so each field below takes its fallback. The
    // empty id that results makes refresh drop the entry.
    const auto map = value.toMap();
    ExternalDisplay display;
    const auto id = map.value(QStringLiteral("id"));
    if (id.typeId() == QMetaType::QString)
        display.id = id.toString().toStdString();
    const auto name = map.value(QStringLiteral("name"));
    display.name = name.typeId() == QMetaType::QString && !name.toString().isEmpty()
                       ? name.toString().toStdString()
                       : "External display";
    display.width = pixels(map.value(QStringLiteral("width")));
    display.height = pixels(map.value(QStringLiteral("height")));
    const auto mirrored = map.value(QStringLiteral("isMirrored"));
    display.isMirrored = mirrored.typeId() == QMetaType::Bool && mirrored.toBool();
    return display;
}

// Only stores its collaborators; no channel is touched before init. The channels and the gateway
// are held by reference and must outlive the service, whose destructor still uses them.
NativePresentationService::NativePresentationService(MethodChannel &toHost, MethodChannel &fromHost,
                                                     PresentationMirrorGateway &gateway,
                                                     SnapshotSource currentSnapshot,
                                                     Stream<bool> featureAvailable,
                                                     std::shared_ptr<TimerSource> timers, Clock now,
                                                     QObject *parent)
    : PresentationService(parent), m_toHost(toHost), m_fromHost(fromHost), m_gateway(gateway),
      m_currentSnapshot(std::move(currentSnapshot)),
      m_featureAvailable(std::move(featureAvailable)), m_timers(std::move(timers)),
      m_now(std::move(now))
{}

NativePresentationService::~NativePresentationService()
{
    dispose();
    // The installed handler captures this, so it must be gone before the object is.
    m_fromHost.setHandler({});
}

void NativePresentationService::init()
{
    if (m_initialised || m_disposed)
        return;
    m_initialised = true;
    m_fromHost.setHandler([this](const MethodCall &call) { return handleHostCall(call); });
    m_featureSubscription = m_featureAvailable.listen(
        [this](const bool &available) {
            // Only switching off acts here; switching on leaves it to the user to present again.
            if (!available && m_presentedId) {
                m_log.info("Presentation feature switched off — stopping output");
                stop();
            }
        },
        [this](std::exception_ptr error) {
            m_log.warning("presentation availability", ErrorInfo::of(error));
        });
    refresh();
}

// Ends publishing and gives the leases back without calling stop on the host. The flag is set
// first, so from here on publishSnapshot, present and the changed signal do nothing. A second call
// returns at once, which lets the destructor call it unconditionally.
void NativePresentationService::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_featureSubscription.cancel();
    stopPublishing();
    releaseAllLeases();
}

MethodReply NativePresentationService::handleHostCall(const MethodCall &call)
{
    if (call.method == "displaysChanged")
        refresh();
    else if (call.method == "presentationStopped")
        presentationStopped();
    else if (call.method == "snapshotApplied")
        acknowledge(call.arguments);
    else
        m_log.debug("Unknown presentation channel call: " + call.method);
    // Unknown methods are logged and still answered with success.
    return MethodReply::success();
}

// Asks the host for its displays and replaces the whole list. A reply other than success leaves
// the new list empty, and applyDisplays then treats a presented display as gone.
void NativePresentationService::refresh()
{
    const auto reply = m_toHost.invokeMethod("listDisplays");
    std::vector<ExternalDisplay> displays;
    switch (reply.kind) {
    case MethodReply::Kind::NotImplemented: m_log.debug(notRegistered); break;
    case MethodReply::Kind::Error: m_log.warning("Failed to list presentation displays"); break;
    case MethodReply::Kind::Success:
        for (const auto &entry : reply.result.toList()) {
            auto display = ExternalDisplay::fromMap(entry);
            if (!display.id.empty())
                displays.push_back(std::move(display));
        }
        break;
    }
    applyDisplays(std::move(displays));
}

// Stores the list and ends the presentation locally when its display is no longer in it. The
// presented id has to be cleared before recompute, which would otherwise still report Presenting.
void NativePresentationService::applyDisplays(std::vector<ExternalDisplay> displays)
{
    m_displays = std::move(displays);
    if (m_presentedId && std::none_of(m_displays.begin(), m_displays.end(),
                                      [&](const auto &d) { return d.id == *m_presentedId; })) {
        // Publishing stops with it: presenting again must start with a forced first snapshot,
        // or an unchanged playback would leave the new mirror blank.
        stopPublishing();
        releaseAllLeases();
        m_presentedId.reset();
    }
    recompute();
}

void NativePresentationService::recompute()
{
    // A presented display outranks the list. The signal goes out even when the state stays the
    // same, since the list itself may have changed.
    m_state = m_presentedId         ? ExternalDisplayState::Presenting
              : !m_displays.empty() ? ExternalDisplayState::Available
                                    : ExternalDisplayState::None;
    if (!m_disposed)
        Q_EMIT changed();
}

void NativePresentationService::present(const std::string &requestedId)
{
    if (m_disposed)
        return;
    std::string displayId = requestedId;
    if (displayId.empty()) {
        if (m_displays.empty())
            return;
        displayId = m_displays.front().id;
    }
    const auto display = std::find_if(m_displays.begin(), m_displays.end(),
                                      [&](const auto &d) { return d.id == displayId; });
    // A display that mirrors the desktop is refused like one that is not listed.
    if (display == m_displays.end() || display->isMirrored) {
        m_log.warning("Failed to start presentation: display " + displayId + " is unavailable");
        m_presentedId.reset();
        recompute();
        return;
    }
    const auto reply = m_toHost.invokeMethod(
        "present", QVariantMap{{QStringLiteral("displayId"), QString::fromStdString(displayId)}});
    if (reply.kind == MethodReply::Kind::Success) {
        // Set before startPublishing, because publishSnapshot returns early without a presented id
        // and the forced first snapshot would be lost.
        m_presentedId = displayId;
        recompute();
        startPublishing();
        return;
    }
    if (reply.kind == MethodReply::Kind::NotImplemented)
        m_log.debug(notRegistered);
    else
        m_log.warning("Failed to start presentation");
    m_presentedId.reset();
    recompute();
}

void NativePresentationService::stop()
{
    // Publishing ends before the host is told, so no snapshot follows the stop call. The local
    // state is cleared whatever the host replies.
    stopPublishing();
    releaseAllLeases();
    const auto reply = m_toHost.invokeMethod("stop");
    if (reply.kind == MethodReply::Kind::NotImplemented)
        m_log.debug(notRegistered);
    else if (reply.kind == MethodReply::Kind::Error)
        m_log.warning("Failed to stop presentation");
    m_presentedId.reset();
    recompute();
}

// The host has already ended the output, so this does the work of stop without calling the host
// back.
void NativePresentationService::presentationStopped()
{
    stopPublishing();
    releaseAllLeases();
    m_presentedId.reset();
    recompute();
}

void NativePresentationService::startPublishing()
{
    // A running timer means publishing is under way; a second one is not created.
    if (m_publishTimer && m_publishTimer->isActive())
        return;
    m_publishTimer = m_timers->createTimer([this] { tick(); });
    publishSnapshot(true);
    // Publishing calls out to the host and the gateway. If stopPublishing ran during that call,
    // the timer is gone and must not be started.
    if (m_publishTimer)
        m_publishTimer->start(publishInterval);
}

// The timer fires once, so each tick arms the next one after its own publish has finished. Ticks
// therefore never overlap, and the interval counts from the end of the work.
void NativePresentationService::tick()
{
    publishSnapshot(false);
    if (m_publishTimer && !m_disposed)
        m_publishTimer->start(publishInterval);
}

// Forgets the last text and restarts the revisions, so the next run begins with revision 1.
void NativePresentationService::stopPublishing()
{
    m_publishTimer.reset();
    m_lastSentText.reset();
    m_revision = 0;
}

// Sends the current snapshot if it differs from the last one, or in any case when forced. Without
// a snapshot nothing is sent, and the mirror keeps what it last received.
void NativePresentationService::publishSnapshot(bool force)
{
    if (m_disposed || !m_presentedId)
        return;
    auto snapshot = m_currentSnapshot ? m_currentSnapshot() : std::nullopt;
    if (!snapshot)
        return;
    // The live URL is tried first and the VOD URL only if the live one names no handle. A snapshot
    // with neither goes out as it came from the source.
    std::optional<std::string> handle;
    if (snapshot->video.liveUrl)
        handle = m_gateway.identityForUrl(*snapshot->video.liveUrl);
    if (!handle && snapshot->video.vodUrl)
        handle = m_gateway.identityForUrl(*snapshot->video.vodUrl);
    if (handle)
        snapshot = snapshot->withPlaybackEndpoint(*handle);
    auto map = snapshot->toMap();
    // The comparison covers the snapshot alone. Revision and send time join later in the envelope;
    // included here, they would make every tick look like a change.
    auto text = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    if (!force && m_lastSentText == text)
        return;
    m_lastSentText = std::move(text);
    // The number is used up even when the lease below fails: if revision 4 gets no lease, the
    // retry goes out as revision 5.
    const auto revision = ++m_revision;
    if (snapshot->isHandleBound() && !prepareMirrorLease(*snapshot->playbackHandleId, revision)) {
        // The next tick tries again.
        m_lastSentText.reset();
        return;
    }
    const auto envelope = PresentationSnapshotEnvelope::wire(
        std::move(map), snapshot->wireKind(), revision,
        std::chrono::duration_cast<std::chrono::milliseconds>(m_now().time_since_epoch()).count());
    const auto reply = m_toHost.invokeMethod("updateSnapshot", envelope);
    if (reply.kind == MethodReply::Kind::Success)
        return;
    // The mirror did not take this snapshot, so a candidate for its handle is given back. The
    // acknowledged lease is not touched.
    if (snapshot->playbackHandleId)
        releaseCandidate(*snapshot->playbackHandleId);
    if (reply.kind == MethodReply::Kind::NotImplemented)
        m_log.debug(notRegistered);
    else
        m_log.warning("Failed to update presentation snapshot");
}

// Makes sure a lease covers the handle before the snapshot is sent, and returns false only when a
// new one is refused. The acknowledged handle needs nothing more. A handle that is already the
// candidate just widens its range: acquired at revision 4 and sent again as 5 and 6, it accepts
// acknowledgements for 4 to 6.
bool NativePresentationService::prepareMirrorLease(const std::string &handleId,
                                                   std::int64_t revision)
{
    if (m_activeHandle == handleId)
        return true;
    if (m_candidate && m_candidate->handleId == handleId) {
        m_candidate->highestRevision = revision;
        return true;
    }
    // The old candidate goes first, so there is never more than one beside the acknowledged lease.
    releaseCandidate();
    auto lease = m_gateway.acquireMirror(handleId);
    if (!lease) {
        m_log.warning("Mirror lease could not be acquired for " + handleId,
                      ErrorInfo(lease.failure()));
        return false;
    }
    m_candidate = Candidate{std::move(lease).value(), handleId, revision, revision};
    m_acknowledgementTimer =
        m_timers->createTimer([this, handleId] { acknowledgementTimedOut(handleId); });
    // Started once per candidate; later revisions of the same handle do not extend the deadline.
    m_acknowledgementTimer->start(acknowledgementTimeout);
    return true;
}

void NativePresentationService::acknowledgementTimedOut(const std::string &handleId)
{
    // Ignores a timeout for a handle that is no longer the candidate.
    if (!m_candidate || m_candidate->handleId != handleId)
        return;
    m_log.warning("Mirror did not acknowledge handle " + handleId + " in time");
    releaseCandidate(handleId);
    // Clearing the text makes the next tick publish again even if nothing changed, which acquires
    // a fresh lease.
    m_lastSentText.reset();
}

// Promotes the candidate to the active lease when the host confirms a snapshot that carried it.
// Malformed arguments are ignored.
void NativePresentationService::acknowledge(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return;
    const auto map = arguments.toMap();
    const auto handle = map.value(QStringLiteral("playbackHandleId"));
    const auto revisionValue = map.value(QStringLiteral("revision"));
    // Read as the snapshot reads its numbers: a huge or non-finite real is no revision, where a
    // plain cast to an integer would be undefined.
    const auto revision = presentationWholeNumber(revisionValue);
    if (handle.typeId() != QMetaType::QString || !revision)
        return;
    // Both handle and revision must fit. With a range of 4 to 6, an acknowledgement of 3 is a late
    // one from before this lease and changes nothing.
    if (!m_candidate || m_candidate->handleId != handle.toString().toStdString() ||
        *revision < m_candidate->lowestRevision || *revision > m_candidate->highestRevision)
        return;
    m_acknowledgementTimer.reset();
    // The new lease takes its place before the previous one is released, so the mirror holds a
    // lease throughout the switch.
    const auto previous = std::exchange(m_activeLease, m_candidate->lease);
    m_activeHandle = m_candidate->handleId;
    m_candidate.reset();
    if (previous)
        m_gateway.release(*previous);
}

// Gives the candidate back; with a handle, only if the candidate belongs to it. The members are
// cleared before the gateway is called, so the same lease cannot be released twice.
void NativePresentationService::releaseCandidate(const std::optional<std::string> &handleId)
{
    if (!m_candidate || (handleId && m_candidate->handleId != *handleId))
        return;
    m_acknowledgementTimer.reset();
    const auto lease = std::move(m_candidate->lease);
    m_candidate.reset();
    m_gateway.release(lease);
}

void NativePresentationService::releaseAllLeases()
{
    releaseCandidate();
    if (const auto lease = std::exchange(m_activeLease, std::nullopt))
        m_gateway.release(*lease);
    // Without this, prepareMirrorLease would take the same handle as still covered and send it
    // without a lease.
    m_activeHandle.reset();
}

} // namespace zavro

#include "moc_presentation_service.cpp"
