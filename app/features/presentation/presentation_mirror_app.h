#pragma once

#include "app/features/presentation/presentation_mirror.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace zavro {

class ServiceLocator;

/// What the video library gives the presentation engine. Every part may be missing while the
/// library is not in the build: the mirror then runs with a black surface.
struct PresentationVideoLibrary
{
    /// The library's start-up in a second engine: the engine's core set-up (`initZavroBase`
    /// without an environment) and the native video library. Throws what fails.
    std::function<QCoro::Task<>(ServiceLocator &)> initSecondaryEngine;
    /// A player controller with the given player id.
    std::function<std::unique_ptr<ZavroVideoPlayerController>(const std::string &playerId)>
        createPlayer;
    std::function<std::unique_ptr<ZavroViewPortController>()> createViewPort;
    /// Puts the video view into `slot`: a `ZavroViewPort` driven by `viewport` with pan/zoom
    /// gestures on, around the library's video view of `player`, its object name `viewId`.
    std::function<void(QQuickItem &slot, ZavroVideoPlayerController &player,
                       ZavroViewPortController &viewport, const std::string &viewId)>
        attachVideoView;
};

/// Everything the presentation engine's application is started with; all of it belongs to that
/// engine and outlives the running mirror.
struct PresentationMirrorEnvironment
{
    QQmlEngine *engine = nullptr;
    /// The window on the external display; the host shows it.
    QQuickWindow *window = nullptr;
    /// The engine's own locator, shared with no other engine.
    ServiceLocator *locator = nullptr;
    /// "zavro/presentation_surface" as the host calls it (the mirror answers) and as the mirror
    /// calls it (the host answers).
    MethodChannel *fromHost = nullptr;
    MethodChannel *toHost = nullptr;
    PresentationVideoLibrary video;
    PresentationMirror::Clock now = &std::chrono::system_clock::now;
    /// The language code of the mirror's texts ("de", "en"); German when empty.
    std::string language;
};

/// The state behind the `PresentationMirrorApp` view: owns the mirror with its player and
/// viewport controllers. Main thread of the presentation engine; lives as long as the engine.
class PresentationMirrorAppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the presentation entry point")
public:
    PresentationMirrorAppState(MethodChannel &fromHost, MethodChannel &toHost,
                               PresentationVideoLibrary video,
                               PresentationMirror::Clock now = &std::chrono::system_clock::now,
                               QObject *parent = nullptr);
    ~PresentationMirrorAppState() override;

    /// The view's place for the video; the library's video view goes in once, when both the
    /// library and a player exist.
    Q_INVOKABLE void attachVideoView(QQuickItem *slot);
    /// Tells the host, once, that the surface has drawn its first frame.
    void firstFrameDrawn() { m_mirror->firstFrameDrawn(); }
    /// Calls `firstFrameDrawn()` after the next frame `window` presents.
    void watchFirstFrame(QQuickWindow &window);

    PresentationMirror &mirror() { return *m_mirror; }

private:
    PresentationVideoLibrary m_video;
    std::unique_ptr<PresentationMirror> m_mirror;
    bool m_videoSlotSeen = false;
    ZavroLogger m_log{"PresentationMirrorAppState"};
};

/// The mirror application as it runs in its window: the `PresentationMirrorApp` root item and its
/// state. Destroying it removes the root from the window and disposes the mirror.
class RunningPresentationMirror
{
public:
    RunningPresentationMirror(std::unique_ptr<PresentationMirrorAppState> state, QQuickItem *root);
    ~RunningPresentationMirror();
    RunningPresentationMirror(const RunningPresentationMirror &) = delete;
    RunningPresentationMirror &operator=(const RunningPresentationMirror &) = delete;

    PresentationMirrorAppState &state() { return *m_state; }

private:
    std::unique_ptr<PresentationMirrorAppState> m_state;
    // Held as a QObject: the item type stays out of this header.
    QPointer<QObject> m_root;
};

/// The presentation engine's application start-up: awaits the video library's start-up for a
/// second engine, then shows `PresentationMirrorApp` full-size in the environment's window. A
/// failure when a part of the environment is missing, the library's start-up throws or the root
/// view does not load; nothing is left in the window then.
QCoro::Task<Result<std::unique_ptr<RunningPresentationMirror>>>
runPresentationMirrorApp(PresentationMirrorEnvironment environment);

} // namespace zavro
