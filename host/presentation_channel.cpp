/*
 * Answers the App's calls about external displays and runs at most one presentation engine at a
 * time, passing snapshots to its mirror and acknowledgements back. Calls from the App enter
 * through handle(), calls from the mirror through handleSurface(), and changes of the screens
 * through screensChanged(). They share three fields: the running engine, the id of its display and
 * one slot with the latest snapshot. Each way of ending a presentation goes through
 * closeSecondaryWindow(), which clears all three; its argument decides whether that call tells the
 * App.
 */
#include "host/presentation_channel.h"

#include <QVariantMap>
#include <QWindow>

#include <limits>

namespace zavro {

namespace {

QVariantMap displayMap(const PresentationScreen &screen)
{
    return {
        {QStringLiteral("id"), QString::fromStdString(screen.id)},
        {QStringLiteral("name"), QString::fromStdString(screen.name)},
        {QStringLiteral("width"), qint64(devicePixels(screen.geometry.width(), screen.pixelRatio))},
        {QStringLiteral("height"),
         qint64(devicePixels(screen.geometry.height(), screen.pixelRatio))},
    };
}

/// A revision the mirror may acknowledge: an integer of any width, at least 0 as a signed 64-bit
/// value. A bool or a real number is no revision, even when its value is whole.
bool isRevision(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar: return value.toLongLong() >= 0;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar: return true;
    case QMetaType::ULongLong:
        // Keeps the value within the signed range: 9223372036854775807 passes, while
        // 9223372036854775808 would turn negative as a qint64 and is refused.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default: return false;
    }
}

bool isSnapshotAcknowledgement(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return false;
    // The map stays in a local because both iterators point into it. Each is compared with
    // constEnd() before it is dereferenced, so a missing key gives false.
    const auto map = arguments.toMap();
    const auto revision = map.constFind(QStringLiteral("revision"));
    const auto handle = map.constFind(QStringLiteral("playbackHandleId"));
    return revision != map.constEnd() && isRevision(*revision) && handle != map.constEnd() &&
           handle->typeId() == QMetaType::QString && !handle->toString().isEmpty();
}

} // namespace

PresentationChannel::PresentationChannel(QPointer<QWindow> primaryWindow,
                                         QPointer<QObject> primaryEngine, MethodChannel &fromApp,
                                         MethodChannel &toApp, PresentationScreenSource &screens,
                                         PresentationEngineFactory startEngine, QObject *parent)
    : QObject(parent), m_primaryWindow(std::move(primaryWindow)),
      m_primaryEngine(std::move(primaryEngine)), m_fromApp(fromApp), m_toApp(toApp),
      m_screens(screens), m_startEngine(std::move(startEngine))
{
    // The handler watches this object through a QPointer, so a copy that is called after the
    // object is gone answers notImplemented instead of touching freed memory.
    m_fromApp.setHandler([self = QPointer(this)](const MethodCall &call) {
        return self ? self->handle(call) : MethodReply::notImplemented();
    });
    connect(&m_screens, &PresentationScreenSource::screensChanged, this,
            &PresentationChannel::screensChanged);
}

PresentationChannel::~PresentationChannel()
{
    m_fromApp.setHandler({});
    closeSecondaryWindow(false);
}

MethodReply PresentationChannel::handle(const MethodCall &call)
{
    if (call.method == "listDisplays")
        return MethodReply::success(externalDisplays());
    if (call.method == "present")
        return present(call.arguments);
    // Stopping while idle also succeeds and empties the snapshot slot, but sends no
    // presentationStopped.
    if (call.method == "stop") {
        closeSecondaryWindow(true);
        return MethodReply::success();
    }
    if (call.method == "updateSnapshot") {
        // A call without arguments empties the slot.
        if (call.arguments.isValid())
            m_pendingSnapshot = call.arguments;
        else
            m_pendingSnapshot.reset();
        // While idle this sends nothing and the value stays in the slot; the App still gets
        // success.
        sendPendingSnapshotToSurface();
        return MethodReply::success();
    }
    return MethodReply::notImplemented();
}

// The main window's own screen is left out. With screens A and B and the window on B, the result
// is A. If the window is gone or its screen has no id, the main screen is left out instead; if
// that is unknown too, the full list is returned.
std::vector<PresentationScreen> PresentationChannel::externalScreens() const
{
    std::optional<std::string> primaryId;
    if (m_primaryWindow)
        primaryId = m_screens.screenIdOf(*m_primaryWindow);
    if (!primaryId)
        primaryId = m_screens.mainScreenId();
    auto screens = m_screens.screens();
    if (primaryId)
        std::erase_if(screens, [&](const auto &screen) { return screen.id == *primaryId; });
    return screens;
}

QVariantList PresentationChannel::externalDisplays() const
{
    QVariantList displays;
    for (const auto &screen : externalScreens())
        displays.push_back(displayMap(screen));
    return displays;
}

MethodReply PresentationChannel::present(const QVariant &arguments)
{
    // For an argument that is no map, the lookup runs on a map without the key, and the type test
    // below then answers bad_args. This check and the next two come before anything is closed, so
    // a call they refuse leaves a running presentation as it was.
    const auto map = arguments.toMap();
    const auto idArgument = map.constFind(QStringLiteral("displayId"));
    if (arguments.typeId() != QMetaType::QVariantMap || idArgument == map.constEnd() ||
        idArgument->typeId() != QMetaType::QString)
        return MethodReply::error("bad_args", "displayId is required");
    const auto displayId = idArgument->toString().toStdString();
    if (!m_primaryEngine)
        return MethodReply::error("no_engine", "The primary view controller is unavailable");
    const auto screens = externalScreens();
    const auto target = std::find_if(screens.begin(), screens.end(),
                                     [&](const auto &screen) { return screen.id == displayId; });
    if (target == screens.end())
        return MethodReply::error("display_not_found", "External display not found",
                                  QString::fromStdString(displayId));
    // Asking again for the display already in use keeps the engine, its viewId and the snapshot
    // slot.
    if (m_engine && m_presentedDisplayId == displayId) {
        m_engine->raise();
        return MethodReply::success(
            QVariantMap{{QStringLiteral("viewId"), qint64(m_engine->viewId())}});
    }
    // A presentation on another display goes without the App being told: it asked for this one.
    closeSecondaryWindow(false);
    // A missing factory becomes a failure result, so it ends in the same engine_start_failed reply
    // as a start that failed.
    auto started = m_startEngine ? m_startEngine()
                                 : Result<std::unique_ptr<PresentationEngine>>(
                                       Failure::unknown("no presentation engine in this host"));
    // A successful result may still hold a null engine, hence the second test. By now the earlier
    // presentation is closed, so this error leaves the host idle.
    if (!started || !*started)
        return MethodReply::error("engine_start_failed",
                                  "Presentation engine could not be started");
    auto engine = std::move(started).value();
    engine->surfaceFromMirror().setHandler([self = QPointer(this)](const MethodCall &call) {
        if (!self) {
            if (call.method == "snapshotApplied")
                return MethodReply::error("primary_unavailable",
                                          "Primary presentation channel is unavailable");
            return call.method == "surfaceReady" ? MethodReply::success()
                                                 : MethodReply::notImplemented();
        }
        return self->handleSurface(call);
    });
    engine->setOnClose([self = QPointer(this)] {
        if (self)
            self->windowWillClose();
    });
    // Both handlers are set before the engine is shown, so calls made during showOn are answered.
    // m_engine is still null at that point, so a surfaceReady arriving then sends no snapshot.
    engine->showOn(*target);
    m_engine = std::move(engine);
    m_presentedDisplayId = displayId;
    sendPendingSnapshotToSurface();
    return MethodReply::success(
        QVariantMap{{QStringLiteral("viewId"), qint64(m_engine->viewId())}});
}

MethodReply PresentationChannel::handleSurface(const MethodCall &call)
{
    // The mirror reports that it can receive; it is sent the current slot value, even if that
    // value was sent before.
    if (call.method == "surfaceReady") {
        sendPendingSnapshotToSurface();
        return MethodReply::success();
    }
    if (call.method == "snapshotApplied") {
        if (!isSnapshotAcknowledgement(call.arguments))
            return MethodReply::error("bad_args",
                                      "snapshotApplied requires revision and playbackHandleId");
        // The App's own reply goes back to the mirror as the answer.
        return m_toApp.invokeMethod("snapshotApplied", call.arguments);
    }
    return MethodReply::notImplemented();
}

void PresentationChannel::closeSecondaryWindow(bool notify)
{
    // Read before the move below, which leaves m_engine null.
    const bool wasOpen = m_engine != nullptr;
    if (m_engine) {
        // Taken out of the field first: the mirror's last calls during shutdown find it idle.
        auto engine = std::move(m_engine);
        // Both handlers are removed before the window is hidden, so nothing that happens during
        // hiding can come back through windowWillClose().
        engine->surfaceFromMirror().setHandler({});
        engine->setOnClose({});
        engine->orderOut();
        engine.reset();
    }
    m_presentedDisplayId.reset();
    m_pendingSnapshot.reset();
    // Told last, when the fields are already cleared: an App that calls present in response starts
    // from the idle state.
    if (notify && wasOpen)
        (void)m_toApp.invokeMethod("presentationStopped");
}

void PresentationChannel::windowWillClose()
{
    // The window closed itself (a window manager's close): the App is always told.
    closeSecondaryWindow(false);
    (void)m_toApp.invokeMethod("presentationStopped");
}

void PresentationChannel::sendPendingSnapshotToSurface()
{
    if (m_pendingSnapshot && m_engine)
        (void)m_engine->surfaceToMirror().invokeMethod("snapshot", *m_pendingSnapshot);
}

void PresentationChannel::screensChanged()
{
    // The presented display also counts as gone when the main window has moved onto it, since
    // externalScreens() then leaves it out. The App hears presentationStopped first and the new
    // display list after it.
    if (m_presentedDisplayId) {
        const auto screens = externalScreens();
        if (std::none_of(screens.begin(), screens.end(),
                         [&](const auto &screen) { return screen.id == *m_presentedDisplayId; }))
            closeSecondaryWindow(true);
    }
    (void)m_toApp.invokeMethod("displaysChanged", externalDisplays());
}

} // namespace zavro

#include "moc_presentation_channel.cpp"
