/*
 * Gives the desktop app its hold on the persistent log: folder, export, status, pruning and
 * flushing. DesktopDiagnostics reaches the log through the DiagnosticsLog interface and the
 * platform through its Seams, so both can be replaced. Lifecycle states arrive from Qt, are turned
 * into names and logged, and then start a prune or a bounded flush in the background. An exit
 * request uses the same bounded flush but awaits it; FlushRace lets whichever of flush and timer
 * ends first release the waiter.
 */
#include "app/shared/services/desktop_diagnostics.h"

#include "core/async/timer_source.h"
#include "core/log/persistent_log_writer.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QObject>

#include <filesystem>
#include <system_error>

namespace zavro {

namespace {

class PersistentDiagnosticsLog final : public DiagnosticsLog
{
public:
    PersistentDiagnosticsLog(PersistentLogWriter &writer, DiagnosticsMetadata metadata)
        : m_writer(writer), m_export(writer, std::move(metadata))
    {}
    QCoro::Task<> flush() override { return m_writer.flush(); }
    QCoro::Task<> prune() override { return m_writer.prune(); }
    QCoro::Task<Result<void>> exportTo(std::string target) override
    {
        return m_export.exportTo(std::move(target));
    }
    QCoro::Task<Result<std::shared_ptr<const nlohmann::ordered_json>>> status() override
    {
        return m_writer.status();
    }

private:
    PersistentLogWriter &m_writer;
    DiagnosticsExport m_export;
};

/// Ends a bounded wait: the first of the flush and the timer to finish sends `done`.
class FlushRace : public QObject
{
    Q_OBJECT
public:
    bool finished = false;
    void finish()
    {
        // Both the flush and the timer call this, in either order; the first call sets the flag
        // and emits, the second returns here, so `done` is sent once.
        if (finished)
            return;
        finished = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

// Turns a throwing flush into a normal end, so that the continuation connected in `boundedFlush`
// still runs and the race ends at once instead of at the timeout.
QCoro::Task<> flushQuietly(DiagnosticsLog &log)
{
    try {
        co_await log.flush();
    } catch (...) {
        // A failed flush counts as done: nothing here may fail outward.
    }
}

const char *stateName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return "resumed";
    case Qt::ApplicationInactive: return "inactive";
    case Qt::ApplicationHidden: return "hidden";
    case Qt::ApplicationSuspended: return "paused";
    }
    // Reached for a value outside the four cases above.
    return "detached";
}

} // namespace

std::unique_ptr<DiagnosticsLog> persistentDiagnosticsLog(PersistentLogWriter &writer,
                                                         DiagnosticsMetadata metadata)
{
    return std::make_unique<PersistentDiagnosticsLog>(writer, std::move(metadata));
}

DesktopDiagnostics::DesktopDiagnostics(std::unique_ptr<DiagnosticsLog> log, Seams seams)
    : m_log(std::move(log)), m_seams(std::move(seams)), m_context(std::make_unique<QObject>())
{
    if (!m_seams.timers)
        m_seams.timers = qtTimerSource();
}

DesktopDiagnostics::~DesktopDiagnostics() = default;

std::string DesktopDiagnostics::directory() const
{
    return (std::filesystem::path(m_seams.supportDirectory) / "logs").string();
}

Result<void> DesktopDiagnostics::openDirectory()
{
    const auto folder = directory();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The checks run left to right: a folder that could not be created is not opened, and an empty
    // `openFolder` counts as a failure instead of being called.
    if (error || !m_seams.openFolder || !m_seams.openFolder(folder))
        return Failure::unknown("Could not open diagnostic folder");
    return {};
}

QCoro::Task<Result<std::optional<std::string>>> DesktopDiagnostics::save()
{
    if (!m_seams.chooseSaveTarget)
        co_return Failure::unsupportedOperation("no save dialog on this platform");
    // GCC 12 mishandles temporaries inside a co_await expression: each value gets its own line.
    auto suggested = DiagnosticsExport::proposedFileName(m_seams.now());
    auto choosing = m_seams.chooseSaveTarget(std::move(suggested));
    std::optional<std::string> target = co_await std::move(choosing);
    // Cancelling is a success that holds an empty optional, so the caller can tell it from a
    // failed export.
    if (!target)
        co_return std::optional<std::string>{};
    auto writing = m_log->exportTo(*target);
    const auto written = co_await std::move(writing);
    if (!written)
        co_return written.failure();
    co_return std::optional(*target);
}

QCoro::Task<Result<std::shared_ptr<const nlohmann::ordered_json>>> DesktopDiagnostics::status()
{
    return m_log->status();
}

void DesktopDiagnostics::lifecycleChanged(const std::string &state)
{
    m_lifecycle.info(state);
    if (state == "resumed")
        QCoro::connect(m_log->prune(), m_context.get(), [] {});
    else
        QCoro::connect(boundedFlush(), m_context.get(), [] {});
}

QCoro::Task<> DesktopDiagnostics::exitRequested()
{
    m_lifecycle.info("Application exit requested");
    co_await boundedFlush();
}

QCoro::Task<> DesktopDiagnostics::boundedFlush()
{
    // The writer's worker may hang; the app must still go to the background or exit.
    auto race = std::make_shared<FlushRace>();
    auto timer = m_seams.timers->createTimer([race] { race->finish(); });
    timer->start(flushTimeout);
    // A flush that ends without suspending calls `finish` before anyone awaits `done`; the signal
    // would then be missed, hence the check of the flag below. With the timeout of 2 s, a flush
    // taking 300 ms releases the waiter after 300 ms and a hanging one after 2 s.
    QCoro::connect(flushQuietly(*m_log), race.get(), [race] { race->finish(); });
    if (!race->finished)
        co_await qCoro(race.get(), &FlushRace::done);
}

void DesktopDiagnostics::observeLifecycle()
{
    // `qGuiApp` casts without checking: under a plain QCoreApplication it is no GUI application
    // at all, and there is no state to follow.
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (m_observing || !application)
        return;
    m_observing = true;
    // `m_context` is the receiver, so destroying it cuts the connection and the lambda cannot run
    // with a dangling `this`.
    QObject::connect(application, &QGuiApplication::applicationStateChanged, m_context.get(),
                     [this](Qt::ApplicationState state) { lifecycleChanged(stateName(state)); });
}

} // namespace zavro

#include "desktop_diagnostics.moc"
