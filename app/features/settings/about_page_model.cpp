/*
 * Gathers what the about page shows from the registered services and keeps it current for QML. The
 * factory takes a first value and a stream for both the recorder version and the developer right;
 * the model starts from the values and then follows the streams. Sharing the database runs as a
 * task: the user picks a target, a copy is written there, and the outcome lands in the saved path
 * or the failure flag. The model can go away while that task waits, so the task checks for it
 * before touching any member.
 */
#include "app/features/settings/about_page_model.h"

#include "app/features/box/zavro_box_bloc.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/task_set.h"
#include "core/config/app_globals.h"
#include "core/config/base_globals.h"
#include "core/config/set_once.h"
#include "core/config/source_revision.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream_combinators.h"
#include "data/services/zavro_db/database_share_copy.h"
#include "domain/features/app_update/desktop_update_launcher.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include <QPointer>
#include <QStandardPaths>

namespace zavro {

namespace {

/// A service only some builds or runs register (the host's log, a test's save target).
template <typename T> std::shared_ptr<T> ifProvided(ServiceLocator &locator)
{
    return locator.isRegistered<T>() ? locator.get<T>() : nullptr;
}

std::optional<std::string> versionOf(const ZavroBoxBlocState &state)
{
    // Both conditions count: box info may be present while the box is not connected, and its
    // version must not show then.
    if (!std::holds_alternative<BoxDiscoveryConnected>(state.box.discoveryStatus) || !state.boxInfo)
        return std::nullopt;
    const auto &version = state.boxInfo->version;
    // Trims surrounding whitespace: in " 2.1.0\n" the first kept index is 1 and the last is 5,
    // which gives the 5 characters "2.1.0". A version of whitespace alone counts as none.
    const auto first = version.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = version.find_last_not_of(" \t\r\n");
    return version.substr(first, last - first + 1);
}

const ZavroLogger &aboutPageLogger()
{
    static const ZavroLogger log("AboutPage");
    return log;
}

/// Asks where to save the safe copy of the database and writes it there. The live file never
/// leaves; the copy lacks every stored credential.
QCoro::Task<Result<std::optional<std::string>>> saveDatabaseCopy(std::filesystem::path appDir,
                                                                 SaveFileChooser choose)
{
    auto choosing = choose("zavro_db.sqlite");
    const std::optional<std::string> chosen = co_await std::move(choosing);
    // A cancelled dialog is a success without a path, which the model tells apart from a failure.
    // Nothing has been written at this point.
    if (!chosen)
        co_return std::optional<std::string>();
    auto saving = saveDatabaseShareCopy(appDir / "zavro_db.sqlite", std::filesystem::path(*chosen));
    const Result<void> saved = co_await std::move(saving);
    if (!saved)
        co_return saved.failure();
    co_return std::optional<std::string>(*chosen);
}

bool allowsDebugLogs(const PermissionContext &context)
{
    return PermissionServiceImpl().decide(context, Permission::ViewDebugLogs).isAllowed();
}

} // namespace

AboutPageServices AboutPageServices::from(ServiceLocator &locator,
                                          std::function<void()> openUpdateFlow)
{
    AboutPageServices services;
    // The version may not be set yet; that must not keep the page from being built.
    try {
        services.appVersion = locator.get<BaseGlobals>()->appVersion();
    } catch (const GlobalsError &) {
        services.appVersion = "unknown";
    }
    services.gitRevision = sourceRevision();
    // The App's box container is the registered box state; it also holds the box's info.
    if (const auto bloc =
            std::dynamic_pointer_cast<ZavroBoxBloc>(locator.get<ZavroBoxStateSource>())) {
        services.currentRecorderVersion = versionOf(bloc->state());
        services.recorderVersion =
            map(bloc->states(), [](const ZavroBoxBlocState &state) { return versionOf(state); });
    }
    const auto contexts = locator.get<PermissionContextSource>();
    services.mayViewDebugLogs = allowsDebugLogs(contexts->current());
    services.viewDebugLogs =
        map(contexts->watch(), [](const PermissionContext &c) { return allowsDebugLogs(c); });
    services.diagnostics = locator.isRegistered<DesktopDiagnostics>();
    if (const auto unavailable = ifProvided<DiagnosticsLogUnavailable>(locator))
        services.logUnavailable = unavailable->reason;
    try {
        const auto appDir = locator.get<AppGlobals>()->appDir();
        SaveFileChooser choose;
        // A registered target may still hold an empty chooser, so the check below covers both that
        // case and a missing target.
        if (auto target = ifProvided<DatabaseCopyTarget>(locator))
            choose = target->choose;
        if (!choose)
            choose = platformSaveFileChooser(
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(),
                "SQLite (*.sqlite)", "sqlite");
        // The lambda is no coroutine itself: it copies the folder and the chooser into the
        // parameters of saveDatabaseCopy, where they last across its suspensions even if the
        // lambda is gone.
        services.saveDatabase = [appDir, choose] { return saveDatabaseCopy(appDir, choose); };
    } catch (const GlobalsError &) {
        // No data folder yet: nothing to share.
    }
    services.openUpdateFlow = std::move(openUpdateFlow);
    return services;
}

AboutPageModel::AboutPageModel(AboutPageServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_recorderVersion(m_services.currentRecorderVersion),
      m_developer(m_services.mayViewDebugLogs), m_tasks(std::make_unique<TaskSet>())
{
    m_recorderSubscription =
        m_services.recorderVersion.listen([this](const std::optional<std::string> &version) {
            // Box states also change for other reasons, such as discovery, and give the same
            // version again; the signal is sent only for a real change.
            if (version == m_recorderVersion)
                return;
            m_recorderVersion = version;
            Q_EMIT changed();
        });
    m_permissionSubscription = m_services.viewDebugLogs.listen([this](const bool &may) {
        if (may == m_developer)
            return;
        m_developer = may;
        Q_EMIT changed();
    });
}

// Defined here because the header only declares TaskSet, and deleting it through the unique_ptr
// needs the full type.
AboutPageModel::~AboutPageModel()
{
    m_tasks->close();
}

QString AboutPageModel::recorderVersion() const
{
    return m_recorderVersion ? QString::fromStdString(*m_recorderVersion) : QString();
}

void AboutPageModel::openUpdateFlow()
{
    if (m_services.openUpdateFlow)
        m_services.openUpdateFlow();
}

void AboutPageModel::shareDatabase()
{
    // Only for those who may see the developer entries, and one copy at a time.
    if (m_developer && !m_databaseSaving && m_services.saveDatabase)
        m_tasks->start(runShare());
}

QCoro::Task<> AboutPageModel::runShare()
{
    // A QPointer turns null when the model is destroyed, which can happen while the dialog is open
    // or the copy is being written.
    QPointer self(this);
    // A QCoro task runs at once up to its first suspension, so this flag is set before
    // shareDatabase returns and a second click finds it.
    m_databaseSaving = true;
    Q_EMIT changed();
    auto task = m_services.saveDatabase();
    const Result<std::optional<std::string>> saved = co_await std::move(task);
    if (!self)
        co_return;
    m_databaseSaving = false;
    // Three outcomes: a failure clears the old path, a saved copy clears the failure flag, and a
    // cancelled dialog leaves both as they were, so the result of the previous copy stays visible.
    if (!saved) {
        aboutPageLogger().warning("could not save the database copy: " +
                                  saved.failure().toString());
        m_databaseSaveFailed = true;
        m_databaseSavedTo.clear();
    } else if (saved.value()) {
        m_databaseSaveFailed = false;
        m_databaseSavedTo = QString::fromStdString(*saved.value());
    }
    Q_EMIT changed();
}

} // namespace zavro

#include "moc_about_page_model.cpp"
