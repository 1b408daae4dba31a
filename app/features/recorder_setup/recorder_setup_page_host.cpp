/*
 * Builds the set-up wizard once QML has finished creating the page object, and closes it when that
 * object is destroyed. On completion the host finds the App through the QML engine, gathers the
 * wizard's services from the App's locator and starts the bloc; if a required service is absent,
 * the page keeps a null bloc. The closures handed to the wizard capture shared stores or a guarded
 * pointer and not the host, so they do not depend on its lifetime.
 */
#include "app/features/recorder_setup/recorder_setup_page_host.h"

#include "app/app/app.h"
#include "app/app/app_bloc.h"
#include "app/features/recorder_setup/recorder_direct_pair_coordinator.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/services/remote/recorder/recorder_setup_api.h"
#include "data/services/remote/router/glinet_api.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/recorder_setup/recorder_local_api.h"
#include "domain/notifications/notification_service.h"

#include <QPointer>
#include <QQmlEngine>

namespace zavro {

namespace {

const ZavroLogger &hostLog()
{
    static const ZavroLogger log("RecorderSetupPageHost");
    return log;
}

// A free coroutine taking its arguments by value, so its frame owns the stores across the await.
// Were the lambda in servicesOf itself the coroutine, it would reach its captures through a
// closure that may be gone on resuming.
QCoro::Task<> pinIn(std::shared_ptr<TrustedRecorderStore> store,
                    std::shared_ptr<NetworkFingerprintWatcher> fingerprints, std::string recorderId,
                    RecorderVerification verification, std::string baseUrl)
{
    const auto numeric = numericUrl(baseUrl);
    // Without a store or a numeric form of the address the task finishes quietly and nothing is
    // pinned.
    if (!store || !numeric)
        co_return;
    // Without a watcher the record still gets pinned, with an empty fingerprint.
    TrustedRecorder record{verification, *numeric,
                           fingerprints ? fingerprints->current() : std::string{}};
    auto pinning = store->pin(recorderId, std::move(record));
    const auto pinned = co_await std::move(pinning);
    // A failure goes only to the log; the awaiting caller sees the same plain completion whether
    // the box was pinned, skipped or refused.
    if (!pinned)
        hostLog().warning("The box could not be pinned", ErrorInfo(pinned.failure()));
}

// A missing store and a failed read both come back as nullopt, so the caller cannot tell them
// apart.
QCoro::Task<std::optional<std::string>> tokenIn(std::shared_ptr<RecorderAdminTokenStore> store,
                                                std::string recorderId)
{
    if (!store)
        co_return std::nullopt;
    auto reading = store->getToken(std::move(recorderId));
    const auto token = co_await std::move(reading);
    if (!token)
        co_return std::nullopt;
    std::optional<std::string> value = token.value();
    co_return value;
}

} // namespace

RecorderSetupPageHost::RecorderSetupPageHost(QObject *parent) : QObject(parent) {}

RecorderSetupPageHost::~RecorderSetupPageHost()
{
    // Null when componentComplete() returned early. Closing comes before the member's own
    // destruction, so handlers still suspended find the wizard closed.
    if (m_bloc)
        m_bloc->close();
}

RecorderSetupServices RecorderSetupPageHost::servicesOf(ServiceLocator &locator, AppBloc *appBloc)
{
    RecorderSetupServices services;
    services.network = locator.getIfRegistered<NetworkDetector>();
    services.router = locator.getIfRegistered<GlinetApi>();
    services.routerPassword = locator.getIfRegistered<RouterPasswordStore>();
    services.box = locator.getIfRegistered<RecorderLocalApi>();
    services.cloud = locator.getIfRegistered<RecorderSetupApi>();
    services.connect = locator.getIfRegistered<ConnectToRecorderUseCase>();
    services.notifications = locator.getIfRegistered<NotificationService>();
    if (const auto hints = locator.getIfRegistered<WatchMembershipHintUseCase>())
        services.membership = hints->call();
    const auto config = locator.getIfRegistered<AppConfig>();
    const auto tokens = locator.getIfRegistered<RecorderAdminTokenStore>();
    RecorderDirectPairDeps pairing;
    // With no registered config, the address is the one a default-built AppConfig carries.
    pairing.cloudBaseUrl = config ? config->apiBaseUrl : AppConfig{}.apiBaseUrl;
    pairing.boxToken = [tokens](std::string recorderId) {
        return tokenIn(tokens, std::move(recorderId));
    };
    services.directPair = std::make_shared<RecorderDirectPairCoordinator>(std::move(pairing));
    const auto trusted = locator.getIfRegistered<TrustedRecorderStore>();
    const auto fingerprints = locator.getIfRegistered<NetworkFingerprintWatcher>();
    services.pin = [trusted, fingerprints](std::string recorderId,
                                           RecorderVerification verification, std::string baseUrl) {
        return pinIn(trusted, fingerprints, std::move(recorderId), verification,
                     std::move(baseUrl));
    };
    // The guarded pointer turns null when the AppBloc is destroyed, so a later tap gets an empty
    // token instead of a dangling read.
    QPointer<AppBloc> app(appBloc);
    services.accessToken = [app]() -> std::string {
        if (!app)
            return {};
        // The state is looked up on each call, so a token replaced after the wizard was built is
        // picked up.
        const auto *running = std::get_if<AppRunning>(&app->state());
        if (!running || !running->authState)
            return {};
        return running->authState->session.token;
    };
    return services;
}

void RecorderSetupPageHost::componentComplete()
{
    auto *engine = qmlEngine(this);
    auto *app = engine ? App::of(*engine) : nullptr;
    if (!app)
        return;
    auto services = servicesOf(app->locator(), app->appBloc());
    // Only these four are required; the other services may reach the wizard null or unset.
    if (!services.box || !services.router || !services.network || !services.cloud) {
        hostLog().warning("The set-up services are not registered");
        return;
    }
    m_bloc = std::make_unique<RecorderSetupBloc>(std::move(services));
    // Started before the signal, so bindings that re-read the bloc find a wizard already under
    // way.
    m_bloc->start();
    Q_EMIT blocChanged();
}

} // namespace zavro

#include "moc_recorder_setup_page_host.cpp"
