#include "app/features/settings/about_page_model.h"

#include "app/app/app.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/task_set.h"
#include "core/config/app_globals.h"
#include "core/config/base_globals.h"
#include "core/config/set_once.h"
#include "core/config/source_revision.h"
#include "core/locator/service_locator.h"
#include "core/stream/stream_combinators.h"
#include "data/services/zavro_db/database_share_copy.h"
#include "domain/features/app_update/desktop_update_launcher.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include <QPointer>
#include <QTemporaryDir>

namespace zavro {

namespace {

template <typename T> std::shared_ptr<T> optionalService(ServiceLocator &locator)
{
    try {
        return locator.getIfRegistered<T>();
    } catch (const ServiceLocatorError &) {
        return nullptr;
    }
}

std::optional<std::string> versionOf(const ZavroBoxBlocState &state)
{
    if (!std::holds_alternative<BoxDiscoveryConnected>(state.box.discoveryStatus) || !state.boxInfo)
        return std::nullopt;
    const auto &version = state.boxInfo->version;
    const auto first = version.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = version.find_last_not_of(" \t\r\n");
    return version.substr(first, last - first + 1);
}

/// Makes the safe copy and offers it to the platform's share sheet. This desktop build has no
/// share sheet: the copy is made (so the path is exercised) and removed again, and the answer
/// says sharing could not be opened. The live file never leaves.
QCoro::Task<std::optional<std::string>> shareDatabaseCopy(std::filesystem::path appDir)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        co_return std::string("no temporary folder");
    const std::filesystem::path copy =
        std::filesystem::path(folder.path().toStdString()) / "zavro_db.sqlite";
    auto writing = writeDatabaseShareCopy(appDir / "zavro_db.sqlite", copy);
    const Result<void> written = co_await std::move(writing);
    if (!written)
        co_return written.failure().toString();
    co_return std::string("no share sheet on this platform");
}

bool allowsDebugLogs(const PermissionContext &context)
{
    return PermissionServiceImpl().decide(context, Permission::ViewDebugLogs).isAllowed();
}

} // namespace

AboutPageServices AboutPageServices::from(App &app)
{
    auto &locator = app.locator();
    AboutPageServices services;
    if (auto globals = optionalService<BaseGlobals>(locator)) {
        try {
            services.appVersion = globals->appVersion();
        } catch (const GlobalsError &) {
            services.appVersion = "unknown";
        }
    }
    services.gitRevision = sourceRevision();
    if (auto *bloc = app.boxBloc()) {
        services.currentRecorderVersion = versionOf(bloc->state());
        services.recorderVersion =
            map(bloc->states(), [](const ZavroBoxBlocState &state) { return versionOf(state); });
    }
    if (auto contexts = optionalService<PermissionContextSource>(locator)) {
        services.mayViewDebugLogs = allowsDebugLogs(contexts->current());
        services.viewDebugLogs =
            map(contexts->watch(), [](const PermissionContext &c) { return allowsDebugLogs(c); });
    }
    services.diagnostics = locator.isRegistered<DesktopDiagnostics>();
    if (const auto unavailable = optionalService<DiagnosticsLogUnavailable>(locator))
        services.logUnavailable = unavailable->reason;
    if (auto globals = optionalService<AppGlobals>(locator)) {
        try {
            const auto appDir = globals->appDir();
            services.shareDatabase = [appDir] { return shareDatabaseCopy(appDir); };
        } catch (const GlobalsError &) {
            // No data folder yet: nothing to share.
        }
    }
    QPointer<App> appRef(&app);
    services.openUpdateFlow = [appRef] {
        if (appRef)
            appRef->openUpdateFlow();
    };
    return services;
}

AboutPageModel::AboutPageModel(AboutPageServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_recorderVersion(m_services.currentRecorderVersion),
      m_developer(m_services.mayViewDebugLogs), m_tasks(std::make_unique<TaskSet>())
{
    m_recorderSubscription =
        m_services.recorderVersion.listen([this](const std::optional<std::string> &version) {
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
    // Only for those who may see the developer entries.
    if (m_developer)
        m_tasks->start(runShare());
}

QCoro::Task<> AboutPageModel::runShare()
{
    QPointer self(this);
    std::optional<std::string> failure = std::string("unavailable");
    if (m_services.shareDatabase) {
        auto task = m_services.shareDatabase();
        failure = co_await std::move(task);
    }
    if (!self)
        co_return;
    const QString text = failure ? QString::fromStdString(*failure) : QString();
    if (text != m_shareFailure) {
        m_shareFailure = text;
        Q_EMIT changed();
    }
}

} // namespace zavro

#include "moc_about_page_model.cpp"
