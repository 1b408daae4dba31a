/*
 * Works out what a share link means and acts on it. resolve runs from the event loop and tells a
 * shareRef, a share token and a long URL apart; the coroutines it awaits either navigate or call
 * show, whose resolution view, messageKind and messageText translate for QML. The waits for the
 * account and for the accept sheet park a coroutine handle in a member slot, which a timer, a
 * callback or the destructor resumes. Code that uses members after a suspension first checks its
 * own copy of m_alive, as the page may be gone by then.
 */
#include "app/features/sharing/share_landing_controller.h"

#include "app/features/sharing/public_scene_preview_controller.h"
#include "app/features/sharing/share_token_beacon.h"
#include "app/routing/app_route.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "core/stream/first_value.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/inbox/share_landing_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_scope.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/repositories/session_repository.h"
#include "domain/features/sharing/session_share_repo.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"

#include <QQmlEngine>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace zavro {

using namespace std::chrono;

/// Suspends the resolution until whoever holds the slot resumes it (or the page goes).
struct ShareLandingController::Wait
{
    std::coroutine_handle<> *slot;
    bool await_ready() const noexcept { return false; }
    // Returning void leaves the coroutine suspended and hands control back. From here the handle
    // in the slot is the way to continue it, so the slot must outlive the wait.
    void await_suspend(std::coroutine_handle<> handle) { *slot = handle; }
    void await_resume() const noexcept {}
};

namespace {

void resumeSlot(std::coroutine_handle<> &slot)
{
    // The slot is emptied before the resume, because the coroutine runs on inside resume() and
    // could wait on the same slot again. A second call finds null and does nothing, so a timeout
    // and a session arriving together resume the coroutine once.
    if (auto waiting = std::exchange(slot, nullptr))
        waiting.resume();
}

std::string queryValue(const std::string &location, const char *key)
{
    // An absent key and a key with an empty value both give an empty string, which resolve reads
    // as not present.
    const QUrlQuery query(QUrl(QString::fromStdString(location), QUrl::TolerantMode));
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toStdString();
}

} // namespace

ShareLandingController::ShareLandingController(ShareLandingServices services, QString location,
                                               QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_location(std::move(location))
{
    scheduleResolution();
}

// The flag must fall before the slots are resumed: the waiting coroutines run on right here,
// inside the destructor, and have to read false to return without using the page.
ShareLandingController::~ShareLandingController()
{
    *m_alive = false;
    m_accountTimer.reset();
    // A wait under way ends: its coroutine sees the page gone and stops.
    resumeSlot(m_accountWaiter);
    resumeSlot(m_sheetWaiter);
    if (m_accept)
        m_accept->close();
}

ShareLandingServices ShareLandingController::servicesFrom(ServiceLocator &locator)
{
    // The timers field also stays empty; signedInOrg then falls back to Qt timers.
    ShareLandingServices services;
    services.beacon = locator.get<ShareTokenBeacon>();
    services.shares = locator.get<SessionShareRepo>();
    services.importShare = locator.get<ImportSessionShareUseCase>();
    services.importSession = locator.get<ImportSharedSessionUseCase>();
    services.saveScene = locator.get<SaveSharedSceneUseCase>();
    services.server = locator.get<ServerRepo>();
    services.sessions = locator.get<SessionRepository>();
    services.notifications = locator.get<NotificationService>();
    services.entities = locator.get<WatchEntitiesUseCase>();
    services.permissions = locator.get<PermissionService>();
    services.permissionContext = locator.get<PermissionContextSource>();
    // Built now, so that a missing player or media service fails the page, not a later preview.
    services.preview = [preview =
                            PublicScenePreviewServices::from(locator)](ShareScenePayload payload) {
        return std::make_unique<PublicScenePreviewController>(std::move(payload), preview);
    };
    return services;
}

void ShareLandingController::scheduleResolution()
{
    // With no location nothing is scheduled, and the page stays in LandingResolving.
    if (m_location.isEmpty())
        return;
    // After the first frame of the progress view.
    QTimer::singleShot(0, this, [this] {
        // The page is the context object of the timer, so a page destroyed before the loop turns
        // never starts to resolve.
        auto task = resolve();
        QCoro::connect(std::move(task), this, [] {});
    });
}

QCoro::Task<> ShareLandingController::resolve()
{
    // A copy of the shared pointer in the coroutine frame: the flag stays readable after the page
    // and its m_alive member are destroyed.
    const auto alive = m_alive;
    const std::string location = m_location.toStdString();
    // The order of the tests decides: a location with shareRef=a&share=b asks the beacon for a and
    // never looks at b. The long URL parser sees only locations with neither value.
    if (const auto reference = queryValue(location, "shareRef"); !reference.empty()) {
        const auto token =
            m_services.beacon ? m_services.beacon->take(reference) : std::optional<std::string>();
        if (!token) {
            // An older run's reference, or one already taken.
            show(LandingShareGone{});
            co_return;
        }
        auto resolving = resolveToken(*token);
        co_await std::move(resolving);
        co_return;
    }
    if (const auto token = queryValue(location, "share"); !token.empty()) {
        auto resolving = resolveToken(token);
        co_await std::move(resolving);
        co_return;
    }
    const auto parsed = LongUrlParser().parse(location);
    if (const auto *failure = std::get_if<LongUrlParseFailure>(&parsed)) {
        show(LandingParseError{failure->error});
        co_return;
    }
    const auto &payload = std::get<LongUrlParseSuccess>(parsed).payload;
    if (const auto *scene = std::get_if<ShareScenePayload>(&payload)) {
        const auto sceneCopy = *scene;
        // Starts as a failure, so a missing saveScene service ends like a failed save: a notice
        // and the public preview instead of the inbox.
        Result<void> saved = Failure::notAvailable("inbox");
        if (m_services.saveScene) {
            SaveSharedSceneParams params{stableInboxCode(location), withoutInboxCode(location),
                                         sceneCopy};
            auto saving = m_services.saveScene->call(std::move(params));
            saved = co_await std::move(saving);
            if (!*alive)
                co_return;
        }
        if (saved) {
            navigate(SceneContainerRef(InboxScenesContainerRef{}).toLocation());
            co_return;
        }
        notifyFailure(saved.failure());
        show(LandingPublicScene{sceneCopy});
        co_return;
    }
    // A payload that is not a scene has to be a session here; std::get throws for anything else.
    const auto session = std::get<ShareSessionPayload>(payload);
    // The user's own session opens only when the link's organisation equals that of the signed-in
    // account. A link for organisation A with an account in B is imported, and so is one where no
    // account shows up in time. A link without an organisation skips the account wait altogether.
    if (session.organisationId) {
        auto asking = signedInOrg();
        const auto org = co_await std::move(asking);
        if (!*alive)
            co_return;
        if (org && *org == *session.organisationId) {
            auto opening = openMemberSession(session.sessionId, session.entityId);
            co_await std::move(opening);
            co_return;
        }
    }
    auto importing = importSession(session);
    co_await std::move(importing);
}

QCoro::Task<> ShareLandingController::importSession(ShareSessionPayload payload)
{
    const auto alive = m_alive;
    // Copied before payload is moved into the call. It is also the fallback: without the service,
    // or after a failed import and its notice, the page still navigates to the link's own session
    // id in the inbox.
    std::string sessionId = payload.sessionId;
    if (m_services.importSession) {
        const auto location = m_location.toStdString();
        auto importing =
            m_services.importSession->call({stableInboxCode(location), std::move(payload)});
        const auto imported = co_await std::move(importing);
        if (!*alive)
            co_return;
        if (imported)
            // The row is written under the metadata's own id, which is what the inbox opens.
            sessionId = imported.value().sessionId;
        else
            notifyFailure(imported.failure());
    }
    navigateToSession(inboxEntityId, sessionId);
}

QCoro::Task<> ShareLandingController::resolveToken(std::string token)
{
    const auto alive = m_alive;
    if (m_services.shares) {
        auto asking = m_services.shares->snapshot(token);
        const auto snapshot = co_await std::move(asking);
        if (!*alive)
            co_return;
        // The snapshot only decides whether the accept sheet comes first. A failed or unresolved
        // snapshot, or one for another audience, goes straight on to the import, whose outcome
        // picks the message or the target.
        if (snapshot) {
            if (const auto *resolved = std::get_if<SharedSessionResolved>(&snapshot.value());
                resolved && resolved->snapshot.audience == SessionShareAudience::Opponent) {
                // The returned bool is dropped: as long as the page lives, the import below
                // follows whether a sheet was shown or not.
                auto showing = showAcceptSheet(resolved->snapshot, token);
                (void)co_await std::move(showing);
                if (!*alive)
                    co_return;
            }
        }
    }
    if (!m_services.importShare) {
        show(LandingShareGone{});
        co_return;
    }
    auto importing = m_services.importShare->call(token);
    const auto outcome = co_await std::move(importing);
    if (!*alive)
        co_return;
    // A failed import and an unknown token show the same message, but only the failure adds a
    // notice with its cause. The last branch takes the remaining outcome as
    // ShareImportPointerOnly, and std::get would throw for an alternative not tested here.
    if (const auto *failed = std::get_if<ShareImportFailed>(&outcome)) {
        notifyFailure(failed->failure);
        show(LandingShareGone{});
    } else if (std::holds_alternative<ShareImportNotFound>(outcome)) {
        show(LandingShareGone{});
    } else if (std::holds_alternative<ShareImportClaimed>(outcome)) {
        show(LandingShareClaimed{});
    } else if (const auto *member = std::get_if<ShareImportMemberSession>(&outcome)) {
        auto opening = openMemberSession(member->sessionId, member->entityId);
        co_await std::move(opening);
    } else if (const auto *imported = std::get_if<ShareImportImported>(&outcome)) {
        navigateToSession(inboxEntityId, imported->inboxSessionId);
    } else {
        navigateToSession(inboxEntityId, std::get<ShareImportPointerOnly>(outcome).inboxSessionId);
    }
}

QCoro::Task<> ShareLandingController::openMemberSession(std::string sessionId,
                                                        std::optional<std::string> entityId)
{
    const auto alive = m_alive;
    // An entity given by the link wins. Only a missing or empty one is looked up from the stored
    // session, and if that gives none either, the page shows the "no_access" message.
    if (!entityId || entityId->empty()) {
        auto looking = homeEntityOf(sessionId);
        entityId = co_await std::move(looking);
        if (!*alive)
            co_return;
    }
    if (!entityId || entityId->empty()) {
        show(LandingNoMember{});
        co_return;
    }
    navigateToSession(*entityId, sessionId);
}

QCoro::Task<std::optional<std::string>> ShareLandingController::homeEntityOf(std::string sessionId)
{
    if (!m_services.sessions)
        co_return std::nullopt;
    // The local shared pointer keeps the repository alive over the await. No member is read
    // afterwards, so this coroutine needs no alive check. A failed lookup and an unknown session
    // both give nullopt.
    const auto sessions = m_services.sessions;
    auto finding = sessions->findById(std::move(sessionId));
    const auto found = co_await std::move(finding);
    if (!found || !found.value())
        co_return std::nullopt;
    auto home = found.value()->homeEntityId;
    co_return home;
}

QCoro::Task<std::optional<std::string>> ShareLandingController::signedInOrg()
{
    const auto alive = m_alive;
    if (!m_services.server)
        co_return std::nullopt;
    // Cleared before listen, because its callback writes both fields. If a session is delivered
    // before listen returns, m_accountSeen is already true below and neither timer nor wait is set
    // up.
    m_accountSeen = false;
    m_accountOrg.reset();
    // Only a value that carries a session counts; the wait never lasts longer than 800 ms, so a
    // slow start of the account takes the import road.
    auto subscription = m_services.server->watchAuthSession().listen(
        [this](const Result<std::optional<ServerAuthSession>> &session) {
            // A failed or signed-out value leaves the wait running, as a session may still follow.
            // The first session fixes the organisation and later ones are ignored.
            if (m_accountSeen || !session || !session.value())
                return;
            m_accountSeen = true;
            m_accountOrg = session.value()->orgId;
            // The slot is null until the coroutine has suspended below. The resume is posted to
            // the event loop, as the resumed coroutine cancels this very subscription and should
            // not do so from inside its callback.
            if (m_accountWaiter)
                QTimer::singleShot(0, this, [this] { resumeSlot(m_accountWaiter); });
        });
    if (!m_accountSeen) {
        if (!m_services.timers)
            m_services.timers = qtTimerSource();
        // Posted for the same reason: the resumed coroutine destroys m_accountTimer, which must
        // not happen while the timer's own callback is running.
        m_accountTimer = m_services.timers->createTimer(
            [this] { QTimer::singleShot(0, this, [this] { resumeSlot(m_accountWaiter); }); });
        // A session at 300 ms ends the wait then, and the timer is dropped. With none by 800 ms
        // the timeout resumes the coroutine, the result is nullopt, and a session at 1200 ms finds
        // the subscription cancelled.
        m_accountTimer->start(accountWait);
        Wait wait{&m_accountWaiter};
        co_await wait;
        if (!*alive)
            co_return std::nullopt;
        m_accountTimer.reset();
    }
    subscription.cancel();
    auto org = m_accountSeen ? m_accountOrg : std::nullopt;
    co_return org;
}

QCoro::Task<bool> ShareLandingController::showAcceptSheet(SharedSessionSnapshot snapshot,
                                                          std::string token)
{
    const auto alive = m_alive;
    // False without suspending for a sheet: it needs both the list of entities and the share
    // repository. The same goes for a user with no team that may accept.
    if (!m_services.entities || !m_services.shares)
        co_return false;
    auto first = firstValue(m_services.entities->call());
    const auto listed = co_await std::move(first);
    if (!*alive)
        co_return false;
    std::vector<AcceptTargetEntity> teams;
    if (listed && listed.value()) {
        // Read once before the loop, so each entity is judged against the same context. Without a
        // context or a permission service nothing is allowed, teams stays empty and no sheet
        // opens.
        const auto context = m_services.permissionContext
                                 ? std::optional(m_services.permissionContext->current())
                                 : std::nullopt;
        for (const auto &entity : listed.value().value()) {
            const bool allowed =
                m_services.permissions && context &&
                m_services.permissions
                    ->decide(*context, Permission::AcceptOpponentShare, EntityScope{entity.id})
                    .isAllowed();
            if (allowed)
                teams.push_back({entity.id, entity.name});
        }
    }
    if (teams.empty())
        co_return false;
    // Taken out before snapshot is moved into the cubit, since the loader needs it later for each
    // entity whose sessions are loaded.
    const auto startsAt = snapshot.startsAt;
    auto loader = [this, startsAt](std::string entityId) {
        return loadSessions(std::move(entityId), startsAt);
    };
    m_accept = std::make_unique<AcceptOpponentShareCubit>(std::move(teams), m_services.shares,
                                                          std::move(loader), std::move(snapshot),
                                                          std::move(token));
    // The unique_ptr owns the cubit. Explicit C++ ownership keeps the QML engine from
    // garbage-collecting an object it reaches through the acceptSheet property.
    QQmlEngine::setObjectOwnership(m_accept.get(), QQmlEngine::CppOwnership);
    connect(m_accept.get(), &AcceptOpponentShareCubit::stateChanged, this,
            &ShareLandingController::onAcceptState);
    // m_accept must be set before the signal, as QML reads acceptSheet in answer to it.
    Q_EMIT acceptSheetChanged();
    Wait wait{&m_sheetWaiter};
    co_await wait;
    // False here means that the destructor resumed the wait; a sheet that was closed gives true.
    co_return *alive;
}

QCoro::Task<std::vector<AcceptTargetSession>>
ShareLandingController::loadSessions(std::string entityId,
                                     std::optional<system_clock::time_point> startsAt)
{
    if (!m_services.sessions)
        co_return std::vector<AcceptTargetSession>{};
    auto first = firstValue(m_services.sessions->watchAll(std::move(entityId)));
    const auto listed = co_await std::move(first);
    // A missing repository, a failed read and an absent list all give an empty choice, so the
    // sheet gets no error from here. Only locals and a static function are used after the await.
    if (!listed || !listed.value())
        co_return std::vector<AcceptTargetSession>{};
    co_return AcceptOpponentShareCubit::candidateSessions(listed.value().value(), startsAt);
}

void ShareLandingController::onAcceptState()
{
    if (!m_accept)
        return;
    const auto &state = m_accept->state();
    // Runs once, on the first success that names both the entity and the session.
    // m_acceptEntityId, set below, is the latch that stops later stateChanged signals.
    if (state.phase != AcceptSharePhase::Success || !state.acceptedSessionId ||
        !state.selectedEntityId || m_acceptEntityId)
        return;
    m_acceptEntityId = state.selectedEntityId;
    // Built before the sheet closes, because state is a reference into the cubit that
    // closeAcceptSheet gives up. The lambda below then holds its own copy of the location.
    const auto location =
        SceneContainerRoute{SceneContainerRef(SessionContainerRef{*state.selectedEntityId,
                                                                  *state.acceptedSessionId})
                                .toLocation()}
            .location();
    closeAcceptSheet();
    // After the current frame: the sheet is gone first.
    QTimer::singleShot(0, this, [this, location] {
        if (m_services.navigate)
            m_services.navigate(location);
    });
}

void ShareLandingController::closeAcceptSheet()
{
    // Both QML and onAcceptState call this. When the sheet closes after linking, a second call
    // finds null and returns, so the cubit is released only once.
    if (!m_accept)
        return;
    // Releasing first makes acceptSheet read null when the signal reaches QML. The cubit itself
    // must live a little longer, hence deleteLater: this can run inside its own stateChanged
    // signal, and bindings may still be letting go of it.
    auto *cubit = m_accept.release();
    Q_EMIT acceptSheetChanged();
    cubit->close();
    cubit->deleteLater();
    // Posted rather than called, so that showAcceptSheet continues after this call has unwound. It
    // also covers a sheet closed during the acceptSheetChanged emit that opened it, when the slot
    // isn't filled yet.
    QTimer::singleShot(0, this, [this] { resumeSlot(m_sheetWaiter); });
}

void ShareLandingController::goHome()
{
    // Not recorded in m_navigatedTo, which holds only where the resolution itself went.
    if (m_services.navigate)
        m_services.navigate(HomeRoute{}.location());
}

void ShareLandingController::openUpdateFlow()
{
    if (m_services.openUpdateFlow)
        m_services.openUpdateFlow();
}

void ShareLandingController::navigateToSession(const std::string &entityId,
                                               const std::string &sessionId)
{
    navigate(SceneContainerRef(SessionContainerRef{entityId, sessionId}).toLocation());
}

void ShareLandingController::navigate(std::string refLocation)
{
    const auto location = SceneContainerRoute{std::move(refLocation)}.location();
    // Recorded before the callback, which replaces this page. m_resolution stays LandingResolving,
    // so the progress view remains until the page is gone and no message flashes up.
    m_navigatedTo = location;
    m_done = true;
    if (m_services.navigate)
        m_services.navigate(location);
}

void ShareLandingController::show(LandingResolution resolution)
{
    m_resolution = std::move(resolution);
    // The preview is built before the signal, since view, the message and preview all notify
    // through resolutionChanged and QML reads them together. Without a preview factory the view is
    // still PublicScene, with a null preview.
    if (const auto *scene = std::get_if<LandingPublicScene>(&m_resolution))
        if (m_services.preview)
            m_preview = m_services.preview(scene->payload);
    m_done = true;
    Q_EMIT resolutionChanged();
}

void ShareLandingController::notifyFailure(const Failure &failure)
{
    if (m_services.notifications)
        m_services.notifications->notify(FailureNotification(failure));
}

ShareLandingView ShareLandingController::view() const
{
    if (std::holds_alternative<LandingResolving>(m_resolution))
        return ShareLandingView::Resolving;
    if (std::holds_alternative<LandingPublicScene>(m_resolution))
        return ShareLandingView::PublicScene;
    // A claimed share, a gone share, a missing membership and a parse error share this one view;
    // messageKind tells them apart.
    return ShareLandingView::LandingMessage;
}

QString ShareLandingController::messageKind() const
{
    if (std::holds_alternative<LandingNoMember>(m_resolution))
        return QStringLiteral("no_access");
    // UnsupportedVersion alone counts as an outdated app; every other parse error is an invalid
    // link.
    if (const auto *error = std::get_if<LandingParseError>(&m_resolution))
        return error->error == LongUrlParseError::UnsupportedVersion
                   ? QStringLiteral("outdated_app")
                   : QStringLiteral("invalid_link");
    if (std::holds_alternative<LandingShareClaimed>(m_resolution))
        return QStringLiteral("share_claimed");
    if (std::holds_alternative<LandingShareGone>(m_resolution))
        return QStringLiteral("share_gone");
    // While resolving, and for a public scene, there is no message.
    return QStringLiteral("none");
}

QString ShareLandingController::messageText() const
{
    // Text follows from the kind, so the two can't disagree. The literals must match those
    // messageKind returns: a new kind without a branch here would show an empty message.
    const auto kind = messageKind();
    if (kind == u"no_access")
        return tr("You don't have access to this scene. Ask the sender for an invitation.");
    if (kind == u"outdated_app")
        return tr("This link needs a newer version of the app. Please update Zavro.");
    if (kind == u"invalid_link")
        return tr("This link is incomplete or malformed.");
    if (kind == u"share_claimed")
        return tr("This session has already been claimed by a team.");
    if (kind == u"share_gone")
        return tr("This link has expired or was revoked.");
    return {};
}

bool ShareLandingController::offersUpdate() const
{
    // Depends on the link alone, not on whether openUpdateFlow was given.
    return messageKind() == u"outdated_app";
}

} // namespace zavro

#include "moc_share_landing_controller.cpp"
