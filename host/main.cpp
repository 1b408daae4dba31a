#include "app/app/app.h"
#include "app/app/app_info.h"
#include "app/bootstrap/bootstrap.h"
#include "app/bootstrap/entry_points.h"
#include "app/di/host_services_registration.h"
#include "app/features/rescue/splash_rescue_cubit.h"
#include "app/features/rescue/startup_failure_cubit.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/presentation/presentation_service.h"
#include "app/shared/services/qml_remote_load_guard.h"
#include "core/locator/service_locator.h"
#include "data/services/zavro_db/zavro_db.h"
#include "host/main_window.h"
#include "host/presentation_channel.h"
#include "host/presentation_screens.h"
#include "host/qml_presentation_engine.h"
#include "host/rescue_window.h"
#include "host/single_instance.h"
#include "host/termination_signals.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

std::vector<std::string> preferredLanguages()
{
    std::vector<std::string> languages;
    for (const auto &language : QLocale::system().uiLanguages())
        languages.push_back(language.toStdString());
    return languages;
}

/// The entry named by "--entry=<name>" or "--entry <name>"; none runs the main entry.
std::optional<std::string> requestedEntry(const QStringList &arguments)
{
    const QString option = QStringLiteral("--entry");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(option + QLatin1Char('=')))
            return arguments[i].mid(option.size() + 1).toStdString();
        if (arguments[i] == option && i + 1 < arguments.size())
            return arguments[i + 1].toStdString();
    }
    return std::nullopt;
}

/// Runs an entry other than the main one in an engine and a window of its own, with nothing of
/// the main engine: how the presentation mirror is started on its own.
int runEntry(zavro::EntryPoint entry)
{
    // Declared before the engine and the window: what the entry leaves running goes first. The
    // channels outlive the locator, whose services hold them.
    zavro::MethodChannelRegistry toHost;
    zavro::MethodChannelRegistry fromHost;
    zavro::ServiceLocator locator;
    zavro::RunningEntry running;
    // Outlives the engine, whose loader threads ask it.
    zavro::QmlRemoteLoadGuard remoteLoads;

    QQmlEngine engine;
    remoteLoads.install(engine);
    engine.addImportPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../qml")));
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(1280, 720);
    window.setTitle(zavro::appDisplayName());

    zavro::EngineContext context;
    context.engine = &engine;
    context.window = &window;
    context.locator = &locator;
    context.toHost = &toHost;
    context.fromHost = &fromHost;
    QCoro::connect(entry(std::move(context)), &window,
                   [&](zavro::Result<zavro::RunningEntry> started) {
                       if (!started) {
                           std::fprintf(stderr, "Zavro could not start: %s\n",
                                        started.failure().toString().c_str());
                           QCoreApplication::exit(1);
                           return;
                       }
                       running = std::move(started).value();
                       window.show();
                   });
    const int code = QGuiApplication::exec();
    running.reset();
    return code;
}

/// The main engine's host. The road runs one way: the profile is claimed for this process, the
/// start-up sequence runs and answers how it ended, and the host opens the window of that end: the
/// main window, the rescue screen or the failure window. Members are declared so that each view
/// goes before what it shows.
class MainHost
{
public:
    MainHost()
    {
        // Before the engine loads anything: the rescue and failure windows show in it too.
        m_remoteLoads.install(m_engine);
        m_engine.addImportPath(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../qml")));
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    }

    QCoro::Task<> run()
    {
        // Everything below runs inside the event loop, so that an exit it asks for is taken.
        QTimer loopStarted;
        loopStarted.setSingleShot(true);
        loopStarted.start(0);
        co_await loopStarted;

        // A data folder that cannot be created holds no claim; start-up meets it first thing, and
        // its failure window names the folder.
        const auto profile = zavro::platformSupportDirectory();
        if (profile) {
            auto claimed = co_await zavro::SingleInstance::claim(
                *profile, zavro::linkArgument(QCoreApplication::arguments()));
            if (claimed && !*claimed) {
                // The running instance brings its window forward; this start is done.
                QCoreApplication::exit(0);
                co_return;
            }
            if (!claimed) {
                // Nothing of the App has started: the failure window says why the profile could
                // not be taken and what to do about it.
                std::fprintf(stderr, "Zavro could not start: %s\n",
                             claimed.failure().message().value_or("").c_str());
                openFailure(zavro::SingleInstance::describeFailure(claimed.failure(), *profile),
                            false);
                co_return;
            }
            m_instance = std::move(claimed).value();
            QObject::connect(m_instance.get(), &zavro::SingleInstance::activationRequested,
                             [this] { bringForward(); });
        }

        m_started = co_await zavro::startMain(m_locator, zavro::BootstrapSeams::production());
        switch (m_started.outcome.end) {
        case zavro::BootstrapEnd::Running: openApp(); break;
        case zavro::BootstrapEnd::RescueBeforeInit:
        case zavro::BootstrapEnd::RescueAfterInit: openRescue(*m_started.outcome.rescue); break;
        case zavro::BootstrapEnd::Failed: {
            // Without its data folder start-up kept no log: the terminal line gives the reason.
            const bool logged = m_started.startup->rescueBundle().has_value();
            if (!logged)
                std::fprintf(stderr, "Zavro could not start: %s\n",
                             m_started.outcome.failure->details.c_str());
            openFailure(*m_started.outcome.failure, logged);
            break;
        }
        }
    }

    /// 1 when the start failed, whichever way the failure window was closed.
    int exitCode(int loopCode) const { return m_failed ? 1 : loopCode; }

private:
    void openApp()
    {
        m_databaseCloser.database = m_locator.getIfRegistered<zavro::ZavroDb>();
        // The App is built over the services the start-up registered, before its root view loads.
        auto provided = zavro::registerHostServices(m_locator, m_channels, m_appChannels);
        provided.links = std::make_shared<zavro::SingleInstanceLinkSource>(
            zavro::linkArgument(QCoreApplication::arguments()), m_instance.get());
        auto *app =
            zavro::App::run(m_engine, m_locator,
                            zavro::AppHostHooks{&m_channels, {}, {}, {}, {}, std::move(provided)});
        if (const auto opened = m_window.open(); !opened) {
            // The App lets go of its services before start-up stops them.
            if (app)
                app->dispose();
            openFailure(m_started.startup->failToOpen(opened.failure()));
            return;
        }
        m_screens = std::make_unique<zavro::GuiScreenSource>();
        m_presentation = std::make_unique<zavro::PresentationChannel>(
            m_window.window(), &m_engine,
            m_channels.channel(zavro::PresentationChannel::channelName),
            m_appChannels.channel(zavro::PresentationChannel::channelName), *m_screens,
            zavro::qmlPresentationEngineFactory(m_engine.importPathList()));
        // The service listed the displays before the host answered its channel.
        m_locator.get<zavro::PresentationService>()->refresh();
    }

    void openRescue(zavro::RescueLaunch launch)
    {
        m_rescue = std::make_unique<zavro::SplashRescueCubit>(zavro::SplashRescueSetup{
            launch.reason, launch.supportDirectory, launch.recoveryLog, launch.coordinate,
            zavro::rescueLanguageFor(preferredLanguages())});
        m_rescueWindow = std::make_unique<zavro::RescueWindow>(m_engine, *m_rescue);
        if (const auto opened = m_rescueWindow->open(); !opened) {
            std::fprintf(stderr, "%s\n", opened.failure().message().value_or("").c_str());
            QCoreApplication::exit(1);
        }
    }

    void openFailure(zavro::StartupFailure failure, bool logged = true)
    {
        // The terminal line stays for a start from a shell; the window is for everyone else.
        if (logged)
            std::fprintf(stderr, "Zavro could not start; see the log for the reason.\n");
        m_failed = true;
        m_failure = std::make_unique<zavro::StartupFailureCubit>(std::move(failure));
        QObject::connect(m_failure.get(), &zavro::StartupFailureCubit::quitRequested,
                         [] { QCoreApplication::exit(1); });
        m_rescueWindow = std::make_unique<zavro::RescueWindow>(
            m_engine, *m_failure, zavro::rescueLanguageFor(preferredLanguages()));
        if (const auto opened = m_rescueWindow->open(); !opened) {
            std::fprintf(stderr, "%s\n", opened.failure().message().value_or("").c_str());
            QCoreApplication::exit(1);
        }
    }

    void bringForward()
    {
        QQuickWindow *shown = m_rescueWindow ? m_rescueWindow->window() : m_window.window();
        if (!shown)
            return;
        shown->show();
        shown->raise();
        shown->requestActivate();
    }

    // Goes last, after the services: a database a task the quit left waiting still holds is
    // closed all the same, its open transaction rolled back, so no journal outlives the App. No
    // event loop runs any more by then, so no task resumes on the closed database.
    struct DatabaseCloser
    {
        std::weak_ptr<zavro::ZavroDb> database;
        ~DatabaseCloser()
        {
            if (const auto open = database.lock())
                open->close();
        }
    } m_databaseCloser;
    // The channels outlive the locator, whose services hold them.
    zavro::MethodChannelRegistry m_channels;
    // The channels the host calls and the App answers.
    zavro::MethodChannelRegistry m_appChannels;
    zavro::ServiceLocator m_locator;
    std::unique_ptr<zavro::SplashRescueCubit> m_rescue;
    std::unique_ptr<zavro::StartupFailureCubit> m_failure;
    // Outlives the engine, whose loader threads ask it.
    zavro::QmlRemoteLoadGuard m_remoteLoads;
    QQmlApplicationEngine m_engine;
    zavro::MainWindow m_window{m_engine, m_channels};
    std::unique_ptr<zavro::GuiScreenSource> m_screens;
    // Goes before the main window and the engine it holds weakly.
    std::unique_ptr<zavro::PresentationChannel> m_presentation;
    std::unique_ptr<zavro::RescueWindow> m_rescueWindow;
    std::unique_ptr<zavro::SingleInstance> m_instance;
    // What the start-up leaves running lives until the process ends.
    zavro::MainStart m_started;
    bool m_failed = false;
};

} // namespace

int main(int argc, char **argv)
{
    // A widget application, so that the platform's file dialogs (saving diagnostics) can show.
    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(zavro::appDisplayName());
    QGuiApplication::setOrganizationName(QStringLiteral("Zavro"));
    // The process ends when its last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // "--entry=presentationMain" starts the App's second entry instead of the main one.
    if (const auto name = requestedEntry(QCoreApplication::arguments()); name && *name != "main") {
        const auto entry = zavro::findEntryPoint(*name);
        if (!entry) {
            std::fprintf(stderr, "Zavro has no entry point named %s\n", name->c_str());
            return 2;
        }
        return runEntry(entry);
    }

    // A session's logout or `kill` ends the App as its window's close does, not in the middle of
    // a write.
    const zavro::TerminationSignals endingSignals([] { QCoreApplication::quit(); });
    MainHost host;
    QCoro::connect(host.run(), &app, [] {});
    return host.exitCode(QGuiApplication::exec());
}
