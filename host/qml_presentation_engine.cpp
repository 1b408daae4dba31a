#include "host/qml_presentation_engine.h"

#include "app/bootstrap/entry_points.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/services/qml_remote_load_guard.h"
#include "core/locator/service_locator.h"
#include "host/presentation_window.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QScreen>

#include <cstdio>

namespace zavro {

namespace {

std::int64_t nextViewId()
{
    static std::int64_t last = 0;
    return ++last;
}

class QmlPresentationEngine final : public PresentationEngine
{
public:
    QmlPresentationEngine(EntryPoint entry, const QStringList &importPaths)
        : m_viewId(nextViewId()), m_window(std::make_unique<PresentationWindow>())
    {
        // The mirror shows what the main window plays: it loads nothing from the network.
        m_remoteLoads.install(m_engine);
        for (const auto &path : importPaths)
            m_engine.addImportPath(path);
        // Queued, so the owner may destroy this engine from the callback.
        QObject::connect(
            m_window.get(), &PresentationWindow::closeRequested, m_window.get(),
            [this] { close(); }, Qt::QueuedConnection);
        EngineContext context;
        context.engine = &m_engine;
        context.window = m_window.get();
        context.locator = &m_locator;
        context.toHost = &m_toHost;
        context.fromHost = &m_fromHost;
        QCoro::connect(entry(std::move(context)), m_window.get(),
                       [this](Result<RunningEntry> started) {
                           if (!started) {
                               std::fprintf(stderr, "The presentation could not start: %s\n",
                                            started.failure().toString().c_str());
                               m_failed = true;
                               close();
                               return;
                           }
                           m_running = std::move(started).value();
                       });
    }

    ~QmlPresentationEngine() override
    {
        // What the entry left running goes before the window and the engine it shows in.
        m_running.reset();
        m_window->hide();
        m_window.reset();
    }

    /// The entry failed before it first waited: while constructing, so nobody was told yet.
    bool hasFailed() const { return m_failed; }
    std::int64_t viewId() const override { return m_viewId; }
    MethodChannel &surfaceFromMirror() override
    {
        return m_toHost.channel(PresentationMirror::channelName);
    }
    MethodChannel &surfaceToMirror() override
    {
        return m_fromHost.channel(PresentationMirror::channelName);
    }
    void showOn(const PresentationScreen &screen) override
    {
        if (screen.screen)
            m_window->setScreen(screen.screen);
        m_window->setGeometry(screen.geometry);
        m_window->show();
        m_window->raise();
    }
    void raise() override { m_window->raise(); }
    void orderOut() override { m_window->hide(); }
    void setOnClose(std::function<void()> onClose) override { m_onClose = std::move(onClose); }

private:
    void close()
    {
        if (auto onClose = m_onClose)
            onClose();
    }

    std::int64_t m_viewId;
    // Declared before the engine and the window: what the entry leaves running goes first.
    ServiceLocator m_locator;
    MethodChannelRegistry m_toHost;
    MethodChannelRegistry m_fromHost;
    // Outlives the engine, whose loader threads ask it.
    QmlRemoteLoadGuard m_remoteLoads;
    QQmlEngine m_engine;
    std::unique_ptr<PresentationWindow> m_window;
    RunningEntry m_running;
    std::function<void()> m_onClose;
    bool m_failed = false;
};

} // namespace

PresentationEngineFactory qmlPresentationEngineFactory(QStringList importPaths, EntryPoint entry)
{
    return [importPaths = std::move(importPaths),
            entry]() -> Result<std::unique_ptr<PresentationEngine>> {
        const auto run = entry ? entry : findEntryPoint("presentationMain");
        if (!run)
            return Failure::unknown("the App has no presentation entry");
        auto engine = std::make_unique<QmlPresentationEngine>(run, importPaths);
        // A start-up that fails before it first waits has failed by now: the App hears
        // "engine_start_failed" instead of a presentation that is already gone.
        if (engine->hasFailed())
            return Failure::unknown("the presentation engine did not start");
        return std::unique_ptr<PresentationEngine>(std::move(engine));
    };
}

} // namespace zavro
