/*
 * Starts the mirror application in the presentation engine and ties its parts together.
 * runPresentationMirrorApp checks the environment, awaits the video library, creates the state and
 * then the QML root, and returns an object that holds both. The state builds the mirror, gives the
 * view's slot to the video library and passes the window's first frame on to the mirror. The root
 * uses the state, so the state is created before it and destroyed after it, on the failure paths
 * too.
 */
#include "app/features/presentation/presentation_mirror_app.h"

#include "app/shared/l10n/app_translator.h"
#include "core/locator/service_locator.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <exception>
#include <utility>

namespace zavro {

namespace {

const ZavroLogger &startLog()
{
    static const ZavroLogger log{"PresentationMirrorApp"};
    return log;
}

// Calling an empty std::function would throw, so a missing factory gives null, which the mirror
// accepts as running without a player.
std::unique_ptr<ZavroVideoPlayerController> playerOf(const PresentationVideoLibrary &video)
{
    return video.createPlayer ? video.createPlayer(PresentationMirror::playerId) : nullptr;
}

std::unique_ptr<ZavroViewPortController> viewportOf(const PresentationVideoLibrary &video)
{
    return video.createViewPort ? video.createViewPort() : nullptr;
}

// Rethrows the error to sort it by type, so the pointer must not be null. FailureException comes
// first because the first matching handler wins, and its own Failure is then kept as it is.
Failure failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FailureException &e) {
        return e.failure();
    } catch (const std::exception &e) {
        return Failure::unknown(e.what());
    } catch (...) {
        return Failure::unknown("the video library's start-up failed");
    }
}

} // namespace

PresentationMirrorAppState::PresentationMirrorAppState(MethodChannel &fromHost,
                                                       MethodChannel &toHost,
                                                       PresentationVideoLibrary video,
                                                       PresentationMirror::Clock now,
                                                       QObject *parent)
    : QObject(parent), m_video(std::move(video))
{
    // The factories are read from m_video, since the parameter has already been moved from.
    m_mirror = std::make_unique<PresentationMirror>(
        fromHost, toHost, playerOf(m_video), viewportOf(m_video),
        &PresentationSnapshotEnvelope::fromMethodCall, std::move(now));
    if (!m_mirror->player())
        m_log.info("No video player is available; the presentation surface stays black");
}

PresentationMirrorAppState::~PresentationMirrorAppState()
{
    m_mirror->dispose();
}

void PresentationMirrorAppState::attachVideoView(QQuickItem *slot)
{
    // A null slot returns before the exchange and does not use up the one attempt. The first real
    // slot does, even when there is no player to show.
    if (!slot || std::exchange(m_videoSlotSeen, true))
        return;
    auto *player = m_mirror->player();
    auto *viewport = m_mirror->viewport();
    if (player && viewport && m_video.attachVideoView)
        m_video.attachVideoView(*slot, *player, *viewport, PresentationMirror::surfaceViewId);
}

// The single-shot flag ends the connection after the first signal. With this object as the
// context, a call still queued when the state is destroyed is dropped.
void PresentationMirrorAppState::watchFirstFrame(QQuickWindow &window)
{
    // The render loop may present on its own thread; the call is queued to this object's.
    connect(
        &window, &QQuickWindow::frameSwapped, this, [this] { firstFrameDrawn(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Asks for a frame, since an idle window might not present one and the host would then wait
    // for the report.
    window.update();
}

RunningPresentationMirror::RunningPresentationMirror(
    std::unique_ptr<PresentationMirrorAppState> state, QQuickItem *root)
    : m_state(std::move(state)), m_root(root)
{}

// m_root turns null if the item has been deleted elsewhere, and deleting null does nothing.
RunningPresentationMirror::~RunningPresentationMirror()
{
    // The view goes first: it reads the state until it is gone.
    delete m_root.data();
    m_state.reset();
}

QCoro::Task<Result<std::unique_ptr<RunningPresentationMirror>>>
runPresentationMirrorApp(PresentationMirrorEnvironment environment)
{
    if (!environment.engine || !environment.window || !environment.locator ||
        !environment.fromHost || !environment.toHost)
        co_return Failure::unknown("the presentation engine was started without its parts");
    // The engine and the window may be destroyed while the library starts up. A QPointer turns
    // null then, which a raw pointer would not show.
    const QPointer<QQmlEngine> engine(environment.engine);
    const QPointer<QQuickWindow> window(environment.window);

    if (environment.video.initSecondaryEngine) {
        std::exception_ptr failed;
        try {
            co_await environment.video.initSecondaryEngine(*environment.locator);
        } catch (...) {
            failed = std::current_exception();
        }
        if (failed)
            co_return failureOf(failed);
    }
    // Has to follow the await and precede the first use of either pointer.
    if (!engine || !window)
        co_return Failure::cancelled("the presentation engine ended during its start-up");

    // The engine has a translator of its own; a language it has no catalogue for keeps German.
    if (!environment.language.empty()) {
        auto &translator = AppTranslator::of(*engine);
        if (const auto language = translator.setLanguage(environment.language); !language)
            startLog().warning("The presentation engine keeps German: " +
                               language.failure().toString());
    }

    // From here on the mirror's handler is installed on fromHost. If a later step fails,
    // destroying the state disposes the mirror and removes the handler again.
    auto state = std::make_unique<PresentationMirrorAppState>(
        *environment.fromHost, *environment.toHost, std::move(environment.video),
        std::move(environment.now));
    QQmlComponent component(engine);
    component.setData("import Zavro.Presentation\nPresentationMirrorApp {}\n", QUrl());
    // Parented before completion, so that it fills the window from its first binding on.
    auto *root = qobject_cast<QQuickItem *>(component.beginCreate(engine->rootContext()));
    if (!root) {
        co_return Failure::unknown("the presentation mirror did not load: " +
                                   component.errorString().toStdString());
    }
    // Set between beginCreate and completeCreate, so that bindings on appState find the object the
    // first time they are evaluated.
    component.setInitialProperties(
        root, {{QStringLiteral("appState"), QVariant::fromValue(state.get())}});
    root->setParentItem(window->contentItem());
    component.completeCreate();
    if (component.isError()) {
        // No RunningPresentationMirror owns the root yet, so it is deleted by hand, while the
        // state it refers to still exists.
        delete root;
        co_return Failure::unknown("the presentation mirror did not load: " +
                                   component.errorString().toStdString());
    }
    // Comes last, because watching earlier could report a frame presented before the view was in
    // place.
    state->watchFirstFrame(*window);
    // Ownership of the root passes to the returned object, whose destructor deletes it.
    co_return std::make_unique<RunningPresentationMirror>(std::move(state), root);
}

} // namespace zavro

#include "moc_presentation_mirror_app.cpp"
