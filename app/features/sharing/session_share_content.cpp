/*
 * Builds what QML shows for sharing one session, either inside a workspace or as a sheet over a
 * window. SessionShareContentHost resolves the services on first use and swaps in a new
 * SessionShareContentModel when the session id changes; showSessionShareSheet makes a model of its
 * own and waits for the popup to close. The model owns the state containers and opens the
 * management and guest join parts on demand. Objects that QML may still be reading are first
 * detached, then announced as changed, and deleted later through the event loop, so the order of
 * those steps matters.
 */
#include "app/features/sharing/session_share_content.h"

#include "app/features/session/session_page_bloc.h"
#include "app/features/sharing/guest_join_cubit.h"
#include "app/features/sharing/guest_live_cubit.h"
#include "app/features/sharing/session_share_management_cubit.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/services/system_clipboard.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/box/box_repo.h"
#include "domain/features/recorder_setup/recorder_local_api.h"
#include "domain/features/sharing/build_opponent_share_use_case.h"
#include "domain/features/sharing/create_session_share_use_case.h"
#include "domain/features/sharing/guest_live_ref_service.h"
#include "domain/features/sharing/join_guest_box_use_case.h"
#include "domain/features/sharing/opponent_local_payload_source.h"
#include "domain/features/sharing/resolve_org_for_session_use_case.h"
#include "domain/features/sharing/session_share_outbox.h"
#include "domain/features/sharing/session_share_repo.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <chrono>

namespace zavro {

namespace {

using namespace std::chrono_literals;

/// Turns the popup's `closed()`, whose class is private to Qt Quick, into a signal to await.
class SheetClosedRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void closed();
};

} // namespace

// Leaves systemShare, copyToClipboard and scannerSource at their defaults, so a model built from
// this result copies the link when asked to share it.
SessionShareContentServices SessionShareContentServices::from(ServiceLocator &locator)
{
    SessionShareContentServices services;
    // Each sheet gets its own offline code source over the registered services.
    services.sheet = [createShare = locator.get<CreateSessionShareUseCase>(),
                      outbox = locator.get<SessionShareOutbox>(),
                      shortUrls = ShortUrlBuilder(locator.get<AppConfig>()->shortLinkBaseUrl),
                      opponentShare = locator.get<BuildOpponentShareUseCase>(),
                      resolveOrg = locator.get<ResolveOrgForSessionUseCase>(),
                      boxes = locator.get<BoxRepo>(), box = locator.get<RecorderLocalApi>(),
                      documents = locator.get<DocumentRepository>(),
                      materializer = locator.get<CrdtMaterializer>()] {
        SessionShareSheetServices sheet;
        sheet.createShare = createShare;
        sheet.outbox = outbox;
        sheet.shortUrls = shortUrls;
        sheet.opponentShare = opponentShare;
        sheet.resolveOrg = resolveOrg;
        // Made inside the lambda, so two sheets never share one source, while the pointers
        // captured above are shared between them.
        sheet.localSource = std::make_shared<OpponentLocalPayloadSource>(
            boxes, box, opponentShare, resolveOrg, documents, materializer);
        return sheet;
    };
    services.guestLive = locator.get<GuestLiveRefService>();
    // Looks the use case up when a join sheet opens rather than now, which is why it holds the
    // locator by reference.
    services.join = [&locator] { return locator.get<JoinGuestBoxUseCase>(); };
    services.shareRepo = locator.get<SessionShareRepo>();
    services.outbox = locator.get<SessionShareOutbox>();
    services.notices = locator.get<AppNoticeCenter>();
    return services;
}

GuestJoinSheetModel::GuestJoinSheetModel(std::shared_ptr<JoinGuestBoxUseCase> useCase,
                                         std::string ownSessionId, QrScannerSource source,
                                         QObject *parent)
    : QObject(parent),
      m_cubit(std::make_unique<GuestJoinCubit>(std::move(useCase), std::move(ownSessionId))),
      m_scanner(std::make_unique<QrScanner>(std::move(source)))
{
    // The scanner's handler may outlive the cubit; with the cubit gone it answers true without
    // touching it.
    QPointer<GuestJoinCubit> cubit(m_cubit.get());
    m_scanner->setHandler(
        [cubit](const std::string &text) { return cubit ? cubit->onScanned(text) : true; });
    connect(m_cubit.get(), &StateContainerBase::stateChanged, this, &GuestJoinSheetModel::follow);
    // The signal reports later changes only, so the initial state is applied by hand; a cubit that
    // begins in scanning starts the camera here.
    follow();
}

// The scanner stops first, so that no scanned text is passed to a cubit that is closing.
GuestJoinSheetModel::~GuestJoinSheetModel()
{
    m_scanner->stop();
    m_cubit->close();
}

std::optional<GuestLiveRef> GuestJoinSheetModel::result() const
{
    return m_cubit->joined();
}

// Brings the scanner in line with the cubit's state and may run any number of times: scanning with
// a stopped scanner starts it, another state with a running one stops it, and matching pairs
// change nothing. Once m_done is set it does nothing more, so a late state change cannot restart
// the camera.
void GuestJoinSheetModel::follow()
{
    if (m_done)
        return;
    const bool scanning = std::holds_alternative<GuestJoinScanning>(m_cubit->state());
    if (scanning && !m_scanner->running())
        m_scanner->start();
    else if (!scanning && m_scanner->running())
        m_scanner->stop();
    if (m_cubit->joined()) {
        // Set before the signal, so a dismiss() called from a slot of finished() returns early and
        // the signal is not sent twice.
        m_done = true;
        Q_EMIT finished();
    }
}

void GuestJoinSheetModel::copy(const QString &text)
{
    copyToSystemClipboard(text);
}

// Shares the m_done latch with follow(): after a join, closing the sheet does not report the end
// again.
void GuestJoinSheetModel::dismiss()
{
    if (m_done)
        return;
    m_done = true;
    m_scanner->stop();
    Q_EMIT finished();
}

SessionShareContentModel::SessionShareContentModel(std::string sessionId,
                                                   SessionShareContentServices services,
                                                   QObject *parent)
    : QObject(parent), m_sessionId(std::move(sessionId)), m_services(std::move(services))
{
    // Calling an empty std::function throws, so without a factory the cubit gets default services.
    m_cubit = std::make_unique<SessionShareSheetCubit>(
        m_sessionId, m_services.sheet ? m_services.sheet() : SessionShareSheetServices{});
    m_guestLive = std::make_unique<GuestLiveCubit>(m_services.guestLive, m_sessionId);
}

SessionShareContentModel::~SessionShareContentModel()
{
    m_guestJoin.reset();
    if (m_management)
        m_management->close();
    m_guestLive->close();
    m_cubit->close();
}

void SessionShareContentModel::setGuestPlayback(std::function<void(GuestLiveRef)> play)
{
    m_playGuest = std::move(play);
    // canPlayGuest is derived from whether the function is set, so QML has to read it again after
    // each replacement.
    Q_EMIT sessionPageChanged();
}

QString SessionShareContentModel::copiedText()
{
    return tr("Link copied");
}

QString SessionShareContentModel::shareFailedText()
{
    return tr("Could not open sharing.");
}

void SessionShareContentModel::copyLink(const QString &url)
{
    // An empty link returns before the notice, so "Link copied" is not shown for nothing.
    if (url.isEmpty())
        return;
    if (m_services.copyToClipboard)
        m_services.copyToClipboard(url);
    else
        copyToSystemClipboard(url);
    AppNoticeMessenger(m_services.notices.get()).showSnackBar(copiedText().toStdString(), 2s);
}

// Has three outcomes: no systemShare copies the link with its 2 s notice, true from systemShare
// ends silently, and false logs a warning and shows the 3 s failure notice.
void SessionShareContentModel::shareLink(const QString &url)
{
    if (url.isEmpty())
        return;
    // A desktop without a share sheet offers what it has: the link goes to the clipboard.
    if (!m_services.systemShare) {
        copyLink(url);
        return;
    }
    if (m_services.systemShare(url))
        return;
    m_logger.warning("could not open the system share sheet",
                     ErrorInfo(std::runtime_error("no system share sheet on this platform")));
    AppNoticeMessenger(m_services.notices.get()).showSnackBar(shareFailedText().toStdString(), 3s);
}

void SessionShareContentModel::playGuest(const QString &tileId)
{
    if (!m_playGuest)
        return;
    // A tile id without a reference, such as one whose stream has gone, is ignored.
    if (auto ref = m_guestLive->refOf(tileId))
        m_playGuest(std::move(*ref));
}

// Does nothing while a management cubit exists, so repeated taps keep the open one and its state.
void SessionShareContentModel::openManagement()
{
    if (m_management || !m_services.shareRepo || !m_services.outbox)
        return;
    m_management = std::make_unique<SessionShareManagementCubit>(m_sessionId, m_services.shareRepo,
                                                                 m_services.outbox);
    // The load runs on without this method waiting for it; the callback is empty because nothing
    // here depends on its end.
    QCoro::connect(m_management->load(), m_management.get(), [] {});
    Q_EMIT managementChanged();
}

void SessionShareContentModel::closeManagement()
{
    if (!m_management)
        return;
    // Released before the signal, so management() already returns null when the bindings read it
    // again, and a new sheet could be opened at once.
    auto *old = m_management.release();
    Q_EMIT managementChanged();
    old->close();
    // The closing sheet still reads it for a frame or two.
    old->deleteLater();
}

void SessionShareContentModel::openGuestJoin()
{
    if (m_guestJoin)
        return;
    m_guestJoin = std::make_unique<GuestJoinSheetModel>(
        m_services.join ? m_services.join() : nullptr, m_sessionId, m_services.scannerSource);
    // finished() can be emitted from within follow(), while the cubit is still announcing its
    // state. The queued connection lets that call return before the join model is taken apart.
    connect(m_guestJoin.get(), &GuestJoinSheetModel::finished, this,
            &SessionShareContentModel::closeGuestJoin, Qt::QueuedConnection);
    Q_EMIT guestJoinChanged();
}

void SessionShareContentModel::closeGuestJoin()
{
    if (!m_guestJoin)
        return;
    auto *old = m_guestJoin.release();
    Q_EMIT guestJoinChanged();
    // The deletion waits for the event loop, so the camera is stopped here instead of running
    // until the destructor.
    old->scanner()->stop();
    old->deleteLater();
}

SessionShareContentHost::SessionShareContentHost(
    std::function<SessionShareContentServices()> services, QObject *parent)
    : QObject(parent), m_resolve(std::move(services))
{}

SessionShareContentHost::~SessionShareContentHost() = default;

// Compares the page and the id separately. For example, "a" with page 1 builds a model, "a" with
// page 2 only rewires playback and keeps the sheet's state, and "b" replaces the model. An empty
// id leaves no model but keeps the resolved services for the next session.
void SessionShareContentHost::show(const std::string &sessionId, SessionPageBloc *sessionPage)
{
    const bool pageChanged = sessionPage != m_sessionPage.data();
    m_sessionPage = sessionPage;
    if (sessionId == m_sessionId) {
        if (pageChanged)
            wirePlayback();
        return;
    }
    if (!sessionId.empty() && !m_services && m_resolve) {
        try {
            // The exchange empties m_resolve before the call, so even a resolver that throws is
            // not asked again; m_services then stays empty and later ids get no model.
            m_services = std::exchange(m_resolve, nullptr)();
        } catch (const std::exception &e) {
            static const ZavroLogger log{"SessionShareContent"};
            log.error("The share content cannot open", ErrorInfo(e));
        }
    }
    m_sessionId = sessionId;
    auto old = std::move(m_model);
    if (!m_sessionId.empty() && m_services)
        m_model = std::make_unique<SessionShareContentModel>(m_sessionId, *m_services);
    // Wired before modelChanged, so the view finds canPlayGuest already correct on its first read.
    wirePlayback();
    Q_EMIT modelChanged();
    // The view still reads the old content for a frame.
    if (old)
        old.release()->deleteLater();
}

void SessionShareContentHost::wirePlayback()
{
    if (!m_model)
        return;
    if (!m_sessionPage) {
        // An empty function turns canPlayGuest off.
        m_model->setGuestPlayback({});
        return;
    }
    // The closure holds a QPointer, so a tap after the page was destroyed does nothing.
    m_model->setGuestPlayback([page = m_sessionPage](GuestLiveRef ref) {
        if (page)
            page->requestGuestPlayback(std::move(ref));
    });
}

// The coroutine's frame owns the model and the relay while the sheet is open. On the early exits
// the unique_ptr frees the model directly, as no sheet is using it.
QCoro::Task<> showSessionShareSheet(QQuickItem *host, ServiceLocator &locator,
                                    std::string sessionId, bool dark)
{
    static const ZavroLogger log{"SessionShareSheet"};
    auto *engine = host ? qmlEngine(host) : nullptr;
    if (!engine) {
        log.warning("The session share sheet cannot open here");
        co_return;
    }
    auto model = std::make_unique<SessionShareContentModel>(
        std::move(sessionId), SessionShareContentServices::from(locator));
    QQmlComponent component(engine);
    component.setData("import Zavro.Sharing\nSessionShareSheet {}\n", QUrl());
    // Qt 6.4 crashes in createWithInitialProperties on a component that did not load.
    if (!component.isReady()) {
        log.warning("The session share sheet did not load: " +
                    component.errorString().toStdString());
        co_return;
    }
    QPointer<QObject> sheet = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(model.get())},
         {QStringLiteral("dark"), dark},
         {QStringLiteral("parent"), QVariant::fromValue<QObject *>(host)}},
        qmlContext(host));
    if (!sheet) {
        log.warning("The session share sheet did not load: " +
                    component.errorString().toStdString());
        co_return;
    }
    // Keeps the QML engine's garbage collector from deleting the sheet during the wait; it is
    // deleted below instead.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    QMetaObject::invokeMethod(sheet, "open");
    SheetClosedRelay relay;
    // The string form looks the signal up at run time, so the popup's private class need not be
    // named.
    QObject::connect(sheet, SIGNAL(closed()), &relay, SIGNAL(closed()));
    // A sheet destroyed along with its window may never send closed(); this wakes the wait in that
    // case too, and the QPointer is then null, hence the check before deleteLater.
    QObject::connect(sheet, &QObject::destroyed, &relay, &SheetClosedRelay::closed);
    co_await qCoro(&relay, &SheetClosedRelay::closed);
    // Deferred deletions run in order: the sheet and its bindings go before the model.
    if (sheet)
        sheet->deleteLater();
    model.release()->deleteLater();
}

} // namespace zavro

#include "moc_session_share_content.cpp"
#include "session_share_content.moc"
