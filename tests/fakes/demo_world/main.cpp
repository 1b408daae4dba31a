/*
 * Runs the demo world as a command-line process around one Qt event loop. The options are parsed
 * first, then the signal route is set up, and only then is the world built and adjusted, because
 * building it can take long. SIGINT and SIGTERM reach the loop through a pipe: the handler writes
 * a byte, a socket notifier sees it and quits the application. Failures on the way print one line
 * to stderr and end with exit code 1.
 */
#include "tests/fakes/demo_world/demo_world.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <exception>
#include <iostream>

#include <unistd.h>

namespace {

// Read end at 0, write end at 1. It is global because a signal handler receives nothing but the
// signal number; both stay -1 until `pipe` succeeds.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The value is irrelevant: the notifier only watches whether the pipe has something to read.
    const char byte = 1;
    // Only an async-signal-safe write here; the loop quits when the pipe turns readable.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

/// The demo world as a program of its own: starts the peers, prints their addresses and the demo
/// accounts, writes the App's settings to the file given, and serves until SIGINT or SIGTERM.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zavro-demo-world"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The App's peers on 127.0.0.1 with a small demo organisation."));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("Write the App's ZAVRO_* settings to <file>."),
        QStringLiteral("file"));
    const QCommandLineOption fixturesOption(
        QStringLiteral("fixtures"), QStringLiteral("The test fixtures directory."),
        QStringLiteral("dir"), QStringLiteral(ZAVRO_FIXTURES_DIR));
    const QCommandLineOption downloadsOption(
        QStringLiteral("downloads"),
        QStringLiteral("Put the downloaded session's copy into the App's download folder <dir>."),
        QStringLiteral("dir"));
    const QCommandLineOption setupOption(
        QStringLiteral("box-needs-setup"),
        QStringLiteral("Start the box unprovisioned, so the App offers its set-up."));
    const QCommandLineOption foreignOption(
        QStringLiteral("foreign-box"),
        QStringLiteral("The box is a community box of no club, foreign to the demo trainer."));
    // The default here is 90, not the 5 of `DemoWorldOptions`, so a start without this option
    // serves the whole match.
    const QCommandLineOption minutesOption(
        QStringLiteral("match-minutes"),
        QStringLiteral("The length of the derby's videos in minutes (a cut of the match)."),
        QStringLiteral("minutes"), QStringLiteral("90"));
    parser.addOption(foreignOption);
    parser.addOption(minutesOption);
    parser.addOption(setupOption);
    parser.addOption(settingsOption);
    parser.addOption(downloadsOption);
    parser.addOption(fixturesOption);
    // Exits the process by itself on --help or an unknown option, so neither the pipe nor any peer
    // exists yet at that point.
    parser.process(app);

    // The pipe must exist before the handlers are installed, or an early signal would write to
    // descriptor -1 and be lost. With this order its byte waits in the pipe until an event loop
    // runs.
    if (::pipe(signalPipe) != 0) {
        std::cerr << "zavro-demo-world: no signal pipe\n";
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    try {
        bool minutesRead = false;
        const auto minutes = parser.value(minutesOption).toInt(&minutesRead);
        // "abc" fails the conversion, "0" and "91" convert but fall outside the range, and "45"
        // passes.
        if (!minutesRead || minutes < 1 || minutes > 90) {
            std::cerr << "zavro-demo-world: --match-minutes takes 1 to 90\n";
            return 1;
        }
        std::cout << "Making the match videos when they are not cached yet ..." << std::endl;
        // `derbyScenes` is left unset, so the number of scenes follows the match length. The world
        // is local to the try block: an exception from its constructor is reported below, and it
        // is destroyed before `app`.
        zavro::test::DemoWorld world(parser.value(fixturesOption).toStdString(),
                                     {.matchMinutes = minutes,
                                      .foreignBox = parser.isSet(foreignOption),
                                      .liveCameras = true});
        if (parser.isSet(setupOption))
            world.boxNeedsSetup();
        // Only the program: the walkthrough tests keep the box without teams or remotes.
        world.equipBoxWithTeamsAndRemotes();
        if (parser.isSet(settingsOption)) {
            QString error;
            if (!world.writeSettings(parser.value(settingsOption), &error)) {
                std::cerr << "zavro-demo-world: cannot write the settings: " << error.toStdString()
                          << "\n";
                return 1;
            }
        }
        if (parser.isSet(downloadsOption)) {
            std::string error;
            if (!world.writeDownloadedCopy(parser.value(downloadsOption).toStdString(), &error)) {
                std::cerr << "zavro-demo-world: cannot place the download: " << error << "\n";
                return 1;
            }
        }
        // Written last: whoever waits for the file finds everything else in place.
        if (parser.isSet(settingsOption)) {
            QString error;
            if (!world.writeSettings(parser.value(settingsOption), &error)) {
                std::cerr << "zavro-demo-world: cannot write the settings: " << error.toStdString()
                          << "\n";
                return 1;
            }
        }
        std::cout << world.summary();
        for (const auto &[name, value] : world.settings())
            std::cout << "  " << name << "=" << value << "\n";
        // `std::endl` also flushes the summary and settings above, which would otherwise sit in
        // the buffer while the loop blocks when stdout is a pipe.
        std::cout << "Serving until interrupted." << std::endl;
        // The peers live as long as `world`, so they serve until this returns; `quit` makes the
        // exit code 0.
        return app.exec();
    } catch (const std::exception &error) {
        std::cerr << "zavro-demo-world: " << error.what() << "\n";
        return 1;
    }
}
