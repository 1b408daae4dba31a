#include "app/app/app.h"
#include "app/app/app_info.h"
#include "app/bootstrap/bootstrap.h"
#include "app/bootstrap/entry_points.h"
#include "app/features/rescue/splash_rescue_cubit.h"
#include "app/shared/channels/method_channel.h"
#include "core/locator/service_locator.h"
#include "host/main_window.h"
#include "host/rescue_window.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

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
    // Declared before the engine and the window: what the entry leaves running goes first.
    zavro::ServiceLocator locator;
    zavro::MethodChannelRegistry toHost;
    zavro::MethodChannelRegistry fromHost;
    zavro::RunningEntry running;

    QQmlEngine engine;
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

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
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

    // Declared before the engine: the views that show them are destroyed first.
    zavro::ServiceLocator locator;
    std::unique_ptr<zavro::SplashRescueCubit> rescue;

    QQmlApplicationEngine engine;
    engine.addImportPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../qml")));
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));

    zavro::MethodChannelRegistry channels;
    zavro::MainWindow window(engine, channels);
    std::unique_ptr<zavro::RescueWindow> rescueWindow;

    auto seams = zavro::BootstrapSeams::production();
    seams.runApp = [&] {
        // The App is built over the services the start-up registered, before its root view loads.
        zavro::App::run(engine, locator, zavro::AppHostHooks{&channels, {}, {}, {}});
        return window.open();
    };
    seams.runRescue = [&](zavro::RescueLaunch launch) {
        rescue = std::make_unique<zavro::SplashRescueCubit>(zavro::SplashRescueSetup{
            launch.reason, launch.supportDirectory, launch.recoveryLog, launch.coordinate,
            zavro::rescueLanguageFor(preferredLanguages())});
        rescueWindow = std::make_unique<zavro::RescueWindow>(engine, *rescue);
        if (const auto opened = rescueWindow->open(); !opened) {
            std::fprintf(stderr, "%s\n", opened.failure().message().value_or("").c_str());
            QCoreApplication::exit(1);
        }
    };
    // The main entry is the guarded start-up; what it leaves running lives until the process ends.
    zavro::RunningEntry running;
    zavro::EngineContext context;
    context.engine = &engine;
    context.locator = &locator;
    context.toHost = &channels;
    context.bootstrapSeams = [seams = std::move(seams)] { return seams; };
    // A start that fails ends the process instead of leaving it without a window: the error has
    // been captured and written to the persistent log by then.
    QCoro::connect(zavro::findEntryPoint("main")(std::move(context)), &app,
                   [&running](zavro::Result<zavro::RunningEntry> started) {
                       if (!started) {
                           std::fprintf(stderr,
                                        "Zavro could not start; see the log for the reason.\n");
                           QCoreApplication::exit(1);
                           return;
                       }
                       running = std::move(started).value();
                   });
    return QGuiApplication::exec();
}
