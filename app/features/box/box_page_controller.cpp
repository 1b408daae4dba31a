/*
 * Ties the box page's state, video player, side-bar menu and rows together and runs the recording
 * actions. build() creates the parts in dependency order and, without a box, stops after the
 * panels and the sign-in. From then on each page state change or permission change goes through
 * onPageState(), which updates rights, rows, the menu and, for a new selection, the player. The
 * actions are coroutines held in m_tasks: they check, wait for a service, and check again before
 * touching the page. close() ends all of it and clears the shared flag those coroutines test when
 * they resume.
 */
#include "app/features/box/box_page_controller.h"

#include "app/features/box/box_list_model.h"
#include "app/features/box/box_page_panels.h"
#include "app/features/box/box_page_rows.h"
#include "app/features/box/box_panel_services.h"
#include "app/features/box/box_recording_card.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/features/box/zavro_box_page_bloc.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/failures/failure_texts.h"
#include "app/shared/failures/operation_failure_notification.h"
#include "app/shared/format/time_format.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"
#include "app/shared/side_bars/side_bar_menu_model.h"
#include "core/async/timer_source.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/media/media_server.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"
#include "panzoomer/controller/view_controller.h"
#include "video_player/async/player_clock.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"
#include "video_player/view/player_control_model.h"

#include <QQmlEngine>
#include <QTimer>

#include <algorithm>

namespace zavro {

namespace {

// Both parameters are taken by value, so the coroutine's frame keeps the failure service and the
// failure alive while the dialog is open, even if the page goes meanwhile.
QCoro::Task<> showDialog(std::shared_ptr<FailurePresentation> failures, Failure failure)
{
    auto showing = failures->showFailureDialog(std::move(failure));
    co_await std::move(showing);
}

/// The rail's side bars by their menu ids, with their widths.
struct BoxPanelEntry
{
    // The key of the lookups in both directions: boxPanelId() goes from panel to id, openPanel()
    // from id to panel. Both take the first match, so a panel or an id must appear in one entry
    // only.
    box_kinds::Panel panel;
    const char *id;
    double minWidth;
    double maxWidth;
    // Has to lie between the two widths above it, as 250 does between 200 and 400 for the cameras.
    double initialWidth;
};
constexpr BoxPanelEntry boxPanelEntries[] = {
    {box_kinds::Panel::CamerasPanel, "box_cameras", 200, 400, 250},
    {box_kinds::Panel::RecordingsPanel, "box_recordings", 220, 480, 280},
    {box_kinds::Panel::StoragePanel, "box_storage", 260, 520, 320},
    {box_kinds::Panel::OrgPairingPanel, "box_org_pairing", 280, 520, 360},
    {box_kinds::Panel::EntitiesPanel, "box_entities", 260, 520, 320},
    {box_kinds::Panel::InputPanel, "box_input", 300, 620, 420},
    {box_kinds::Panel::ConfigPanel, "box_config", 280, 560, 360},
    {box_kinds::Panel::RouterPanel, "box_router", 280, 560, 360},
};
constexpr const char *boxRootId = "box_root";

// A panel without an entry, `NoPanel` among them, gives the root's id. Selecting the root leaves
// just the rail, and openPanel() reads that id back as `NoPanel`.
std::string boxPanelId(box_kinds::Panel panel)
{
    for (const auto &entry : boxPanelEntries)
        if (entry.panel == panel)
            return entry.id;
    return boxRootId;
}

/// The box page's menu tree: the rail, and beside it one side bar at a time.
std::shared_ptr<SideBarMenuItem> boxMainMenu()
{
    std::vector<std::shared_ptr<SideBarMenuItem>> children;
    for (const auto &entry : boxPanelEntries)
        children.push_back(SideBarMenuItem::make(entry.id, entry.minWidth, entry.maxWidth,
                                                 {.initialWidth = entry.initialWidth}));
    // Equal minimum and maximum widths keep the rail at 50, while the bars beside it can be
    // resized.
    return SideBarMenuItem::make(boxRootId, 50, 50, {.children = std::move(children)});
}

} // namespace

BoxPageController::BoxPageController(BoxPageServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_l10n(*this, [this] { refreshRows(); })
{
    build();
}

BoxPageController::~BoxPageController()
{
    close();
}

void BoxPageController::build()
{
    m_panels = std::make_unique<BoxPagePanels>(m_services.panels);
    m_adminSignIn = std::make_unique<BoxAdminAuthController>(m_services.adminSignIn);
    // These objects belong to unique_ptr members and have no QObject parent, so the QML engine
    // must be told not to collect them; otherwise they could be deleted twice.
    for (QObject *owned : std::initializer_list<QObject *>{m_panels.get(), m_adminSignIn.get()})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
    // Without a box the page stays unready: m_page, m_menu, m_rows and the player remain null and
    // readyChanged is not emitted. That is why the methods below test these members before use.
    if (!m_services.box)
        return;
    m_localApi =
        m_services.localApi ? m_services.localApi : std::make_shared<RecorderLocalApiHttp>();
    m_viewport = std::make_unique<ViewController>();
    if (m_services.players)
        m_player = m_services.players->createPlayer("ZavroBox");
    // The page container gets plain pointers to the player and the viewport, so both must exist
    // first and outlive it. The member order sees to the second: m_page is declared after them and
    // so is destroyed before them.
    m_page = std::make_unique<ZavroBoxPageBloc>(ZavroBoxPageServices{
        m_services.box, m_services.mediaServer, m_player.get(), m_viewport.get(),
        m_services.architecture, m_services.playbackGateway, m_services.drivers});
    buildControls();
    m_menu = std::make_unique<SideBarMenuController>(boxMainMenu());
    m_menuModel = std::make_unique<SideBarMenuModel>(*m_menu, qtTimerSource());
    connect(m_menu.get(), &SideBarMenuController::changed, this,
            &BoxPageController::openPanelChanged);
    // Must stand before the state connections below: refreshRows() tests m_page only and then uses
    // m_rows.
    m_rows =
        std::make_unique<BoxPageRows>(m_services.timers, m_services.now, [this] { refreshRows(); });
    for (QObject *owned :
         std::initializer_list<QObject *>{m_page.get(), m_menu.get(), m_menuModel.get(),
                                          m_rows->cameras(), m_rows->recordings()})
        QQmlEngine::setObjectOwnership(owned, QQmlEngine::CppOwnership);
    // Taken before the first onPageState(), so the selection the page starts with counts as
    // already shown and the player just created isn't replaced at once.
    m_selectionKey = m_page->state().selectionKey();
    connect(m_page.get(), &ZavroBoxPageBloc::stateChanged, this, &BoxPageController::onPageState);
    // The page state holds the refused preview, which the player's status and message read, so a
    // state change can alter them without any news from the player. Connected after onPageState,
    // so listeners see the state already worked through.
    connect(m_page.get(), &ZavroBoxPageBloc::stateChanged, this, &BoxPageController::playerChanged);
    if (m_services.permissionContext)
        m_permissionWatch = m_services.permissionContext->watch().listen(
            [this](const PermissionContext &) { onPageState(); });
    if (m_player)
        m_playerWatch = m_player->valueStream().listen(
            [this](const ZavroVideoPlayerValue &) { Q_EMIT playerChanged(); });
    // The starting state came before the connections, so it is worked through by hand once.
    onPageState();
    // The cameras menu opens after the first frame, like a user's tap would.
    QTimer::singleShot(0, this, [this] { autoOpenCameras(); });
    // Comes last, since QML reads the menu, the rows and the page on this signal and they must all
    // be there.
    Q_EMIT readyChanged();
}

// Runs when the overlay retires the page and again from the destructor, so each step has to bear a
// second call. The flag falls first, so that a coroutine resuming later stops before it uses a
// member. The player goes last, after the controls and the page container that refer to it.
void BoxPageController::close()
{
    *m_alive = false;
    if (m_rows)
        m_rows->stop();
    m_tasks.close();
    if (m_panels)
        m_panels->close();
    m_permissionWatch.cancel();
    m_playerWatch.cancel();
    if (m_controls)
        m_controls->close();
    if (m_retiredControls)
        m_retiredControls->close();
    if (m_page)
        m_page->close();
    if (m_player)
        m_player->dispose();
}

void BoxPageController::buildControls()
{
    // Without a player there are no controls, and QML reads null for them.
    if (!m_player)
        return;
    m_controls = std::make_unique<ZavroVideoPlayerControlModel>(*m_player, PlayerClock::system());
    QQmlEngine::setObjectOwnership(m_controls.get(), QQmlEngine::CppOwnership);
}

ZavroViewPortController *BoxPageController::currentViewport() const
{
    return m_viewport.get();
}

// `changed` runs far more often than the player is replaced: playerChanged also follows each page
// state and each value of the player. The callback should compare with what it already has before
// doing costly work. The connections end with `context`.
void BoxPageController::watchCurrentPlayer(QObject *context, std::function<void()> changed)
{
    // The viewport and the first player come with the page's build, later players with each
    // new selection.
    connect(this, &BoxPageController::readyChanged, context, changed);
    connect(this, &BoxPageController::playerChanged, context, std::move(changed));
}

BoxListModel *BoxPageController::cameras() const
{
    return m_rows ? m_rows->cameras() : nullptr;
}

BoxListModel *BoxPageController::recordings() const
{
    return m_rows ? m_rows->recordings() : nullptr;
}

ZavroBoxBloc *BoxPageController::boxBloc() const
{
    return m_services.box.get();
}

std::optional<std::string> BoxPageController::connectedBoxId() const
{
    if (!m_page)
        return std::nullopt;
    // get_if gives null for any other discovery status, so a box still being searched for has no
    // id here.
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&m_page->state().discoveryStatus);
    return connected ? std::optional(connected->recorderId) : std::nullopt;
}

// The order matters: the rows are built from the rights, so those are refreshed first. The player
// comes last, as replacing it emits signals on which the view reads the rest.
void BoxPageController::onPageState()
{
    if (!m_page)
        return;
    refreshRights();
    refreshRows();
    autoOpenCameras();
    replacePlayerFor(m_page->state().selectionKey());
}

// Refuses when the box, the permission service or the permission context is absent, so a missing
// service hides an action rather than offering it.
bool BoxPageController::allows(Permission permission, const std::optional<std::string> &boxId) const
{
    if (!boxId || !m_services.permissions || !m_services.permissionContext)
        return false;
    return m_services.permissions
        ->decide(m_services.permissionContext->current(), permission, RecorderScope{*boxId})
        .isAllowed();
}

void BoxPageController::refreshRights()
{
    const auto boxId = connectedBoxId();
    const auto allows = [&](Permission permission) { return this->allows(permission, boxId); };
    const bool manage = allows(Permission::ManageRecorder);
    // Pairing needs both rights: a user who may pair but not manage gets false here.
    const bool pair = manage && allows(Permission::PairRecorderWithOrg);
    // Set before the early return because it isn't part of that comparison: no QML property shows
    // it, and it reaches the cards through the refreshRows() that follows in onPageState().
    m_mayManageCloudSync = allows(Permission::ManageRecorderCloudSync);
    if (manage == m_canManage && pair == m_canPair)
        return;
    m_canManage = manage;
    m_canPair = pair;
    Q_EMIT changed();
}

void BoxPageController::refreshRows()
{
    // The localization callback is set up in the constructor's initializer list, before build()
    // has made the page, and it stays so when there is no box.
    if (!m_page)
        return;
    // The connection is asked again because m_canManage dates from the last refreshRights().
    m_rows->show(m_page->state(),
                 {m_canManage && connectedBoxId().has_value(), m_mayManageCloudSync}, m_l10n.get());
}

void BoxPageController::autoOpenCameras()
{
    // Once, at the first connected state: a box with several cameras opens their menu, and a
    // menu the user closed stays closed.
    if (m_autoOpened || !m_page || !m_page->state().connected())
        return;
    // Set whatever the number of cameras: a box first seen with one camera doesn't open the menu
    // when a second one appears later.
    m_autoOpened = true;
    if (m_page->state().cameras.size() > 1)
        m_menu->select(boxPanelId(box_kinds::Panel::CamerasPanel));
}

void BoxPageController::replacePlayerFor(const std::string &key)
{
    // An empty key keeps the player as it is, so going from "a" to no selection and back to "a"
    // replaces nothing.
    if (key.empty() || key == m_selectionKey)
        return;
    // Stored before the replacement starts, so a state change raised during it with the same key
    // returns above instead of replacing the player again.
    m_selectionKey = key;
    if (!m_services.players || !m_page)
        return;
    // A new selection gets a fresh player, so nothing of the last video lingers on screen; the
    // old one goes after the view has let go of it.
    ++m_replacedPlayers;
    // Shared rather than unique, because both m_retiredPlayer and the deferred call at the end
    // hold it. From here until the new player is created m_player is null.
    std::shared_ptr<ZavroVideoPlayerControllerImpl> old(std::move(m_player));
    std::shared_ptr<ZavroVideoPlayerControlModel> oldControls(std::move(m_controls));
    // Ends the old player's watch first, so its late values no longer reach the view as
    // playerChanged.
    m_playerWatch.cancel();
    // The number keeps the names apart: the first player is "ZavroBox", the next ones "ZavroBox#1"
    // and "ZavroBox#2".
    m_player = m_services.players->createPlayer("ZavroBox#" + std::to_string(m_replacedPlayers));
    // The controls first: the watch tells the view at once, and the view reads both.
    buildControls();
    m_playerWatch = m_player->valueStream().listen(
        [this](const ZavroVideoPlayerValue &) { Q_EMIT playerChanged(); });
    Q_EMIT playerChanged();
    m_page->replaceVideoController(m_player.get());
    // The view may still read the old controls until it has seen the new ones: they stay until
    // the next replacement or the page's close, and the old player goes after the view let go.
    if (m_retiredControls)
        m_retiredControls->close();
    // Releases the controls of the replacement before this one, and the next line lets go of their
    // player. In the other order those controls would for a moment refer to a player already gone.
    m_retiredControls = std::move(oldControls);
    m_retiredPlayer = old;
    // Has no context object on purpose of lifetime: the call holds the player itself, so it is
    // disposed on the next turn of the event loop even if this controller is gone by then.
    QTimer::singleShot(0, [old] { old->dispose(); });
}

QString BoxPageController::playerStatus() const
{
    switch (playerStatusKind()) {
    case box_kinds::PlayerStatus::PlayerLoading: return QStringLiteral("loading");
    case box_kinds::PlayerStatus::PlayerFailed: return QStringLiteral("failure");
    case box_kinds::PlayerStatus::PlayerShowing: return {};
    }
    return {};
}

box_kinds::PlayerStatus BoxPageController::playerStatusKind() const
{
    using Status = box_kinds::PlayerStatus;
    // A refused preview outranks the player: even while the player reports loading, the page shows
    // the failure. playerFailureMessage() and showFailureDetails() ask in the same order, so
    // status, text and dialog speak of the same failure.
    if (m_page && m_page->previewRefused())
        return Status::PlayerFailed;
    // Without a player nothing is laid over the video, the same answer as for a player that is
    // neither loading nor failed.
    if (!m_player)
        return Status::PlayerShowing;
    switch (m_player->value().status) {
    case ZavroVideoPlayerStatus::kLoading: return Status::PlayerLoading;
    case ZavroVideoPlayerStatus::kFailure: return Status::PlayerFailed;
    default: return Status::PlayerShowing;
    }
}

QString BoxPageController::playerFailureMessage() const
{
    // A refusal without a message gives an empty text while the status is still a failure.
    if (m_page && m_page->previewRefused())
        return QString::fromStdString(m_page->previewRefused()->message().value_or(std::string()));
    if (!m_player || !m_player->value().failure)
        return {};
    // The engine's own words stay behind "Details".
    return QString::fromStdString(standardMessage(*m_player->value().failure, m_l10n.get()));
}

box_kinds::Panel BoxPageController::openPanel() const
{
    if (!m_menu)
        return box_kinds::Panel::NoPanel;
    const auto current = m_menu->currentId().toStdString();
    for (const auto &entry : boxPanelEntries)
        if (current == entry.id)
            return entry.panel;
    // Reached when the root is current, that is, when only the rail shows.
    return box_kinds::Panel::NoPanel;
}

void BoxPageController::togglePanel(box_kinds::Panel panel)
{
    // `NoPanel` is kept out because boxPanelId() would turn it into the root's id and toggle the
    // rail itself.
    if (m_menu && panel != box_kinds::Panel::NoPanel)
        m_menu->toggle(QString::fromStdString(boxPanelId(panel)));
}

// A recording whose session is deleted counts as not listed, even while the page state still holds
// it.
bool BoxPageController::cardListed(const std::string &uuid) const
{
    if (!m_page)
        return false;
    const auto &recordings = m_page->state().recordings;
    return std::any_of(recordings.begin(), recordings.end(),
                       [&](const BoxRecording &r) { return r.uuid == uuid && !r.sessionDeleted; });
}

void BoxPageController::showMessage(const QString &text)
{
    AppNoticeMessenger(m_services.notices.get()).showSnackBar(text.toStdString());
}

void BoxPageController::stopRecording(const QString &uuid)
{
    m_tasks.start(runStop(uuid.toStdString()));
}

void BoxPageController::excludeRecording(const QString &uuid)
{
    m_tasks.start(runExclude(uuid.toStdString()));
}

void BoxPageController::deleteRecording(const QString &uuid, const QString &scope)
{
    // Only the exact word "everywhere" reaches the cloud copy; "local", an empty text or
    // "Everywhere" all delete from the box alone.
    m_tasks.start(runDelete(uuid.toStdString(), scope == QLatin1String("everywhere")));
}

void BoxPageController::signOutAdmin()
{
    m_tasks.start(runSignOut());
}

void BoxPageController::showFailureDetails()
{
    if (m_page && m_page->previewRefused() && m_services.failures) {
        m_tasks.start(showDialog(m_services.failures, *m_page->previewRefused()));
        return;
    }
    if (m_player && m_player->value().failure && m_services.failures)
        m_tasks.start(showDialog(m_services.failures, *m_player->value().failure));
}

QCoro::Task<> BoxPageController::runStop(std::string uuid)
{
    // A copy of the shared pointer, not a use of the member: after a wait the controller may be
    // gone, and this copy can still be read. It must be tested before any member, as the order in
    // the conditions below does.
    const auto alive = m_alive;
    if (!connectedBoxId()) {
        Q_EMIT notConnected();
        co_return;
    }
    if (!m_services.stopRecording || !cardListed(uuid))
        co_return;
    m_rows->flags(uuid).stopping = true;
    refreshRows();
    auto stopping = m_services.stopRecording->call(uuid);
    const auto stopped = co_await std::move(stopping);
    // A card that left the list during the wait gets neither a flag change nor a notice.
    if (!*alive || !cardListed(uuid))
        co_return;
    // On success the flag stays until the box reports the recording finished.
    if (!stopped) {
        m_rows->flags(uuid).stopping = false;
        refreshRows();
        if (m_services.notifications)
            m_services.notifications->notify(
                OperationFailureNotification(stopped.failure(), FailedOperation::StopRecording));
    }
}

QCoro::Task<std::optional<BoxAdminAccess>> BoxPageController::adminAccessTo(std::string boxId,
                                                                            std::string uuid)
{
    const auto alive = m_alive;
    if (!m_services.adminToken)
        co_return std::nullopt;
    auto reading = m_services.adminToken(boxId);
    // The box may change while the token is read. If box "a" was asked for and "b" is connected
    // now, or none is, the ids differ and no access is given.
    const auto token = co_await std::move(reading);
    // The token is sent only to the box it is stored for, and only while that box is connected.
    if (!*alive || !token || !cardListed(uuid) || connectedBoxId() != boxId)
        co_return std::nullopt;
    // std::get would throw for any other status; the id comparison just above has shown that the
    // box is connected, and nothing waits in between.
    BoxAdminAccess access{
        *token, std::get<BoxDiscoveryConnected>(m_page->state().discoveryStatus).recorderBaseUrl};
    co_return access;
}

QCoro::Task<> BoxPageController::runExclude(std::string uuid)
{
    const auto alive = m_alive;
    const auto boxId = connectedBoxId();
    // The right is asked now: the card's shown actions may be older than a change of rights.
    if (!boxId || !allows(Permission::ManageRecorderCloudSync, boxId))
        co_return;
    auto reaching = adminAccessTo(*boxId, uuid);
    const auto access = co_await std::move(reaching);
    if (!access)
        co_return;
    // Set only once access is there, so a missing token leaves the card as it was.
    m_rows->flags(uuid).excluding = true;
    refreshRows();
    auto excluding = m_localApi->excludeRecording(access->token, access->baseUrl, uuid);
    const bool excluded = co_await std::move(excluding);
    if (!*alive || !cardListed(uuid))
        co_return;
    // Cleared on success as well as on failure, unlike the stop flag; a failure also brings a
    // message.
    m_rows->flags(uuid).excluding = false;
    refreshRows();
    if (!excluded)
        showMessage(tr("Could not exclude recording."));
}

QCoro::Task<> BoxPageController::runDelete(std::string uuid, bool everywhere)
{
    const auto alive = m_alive;
    const auto boxId = connectedBoxId();
    if (!boxId) {
        Q_EMIT notConnected();
        co_return;
    }
    if (!allows(Permission::ManageRecorder, boxId))
        co_return;
    auto reaching = adminAccessTo(*boxId, uuid);
    const auto access = co_await std::move(reaching);
    if (!access)
        co_return;
    m_rows->flags(uuid).deleting = true;
    refreshRows();
    auto deleting = m_localApi->deleteRecording(access->token, access->baseUrl, uuid,
                                                everywhere ? RecordingDeleteScope::Everywhere
                                                           : RecordingDeleteScope::Local);
    const auto outcome = co_await std::move(deleting);
    if (!*alive || !cardListed(uuid))
        co_return;
    if (const auto *deleted = std::get_if<RecordingDeleted>(&outcome)) {
        const bool kept = deleted->cloudCopyKept;
        if (m_services.forgetRecording) {
            auto forgetting = m_services.forgetRecording->call(uuid);
            co_await std::move(forgetting);
            // Only the page's life is checked after this wait, not the listing: forgetting the
            // recording may take its card away, and the user is still to be told of the deletion.
            if (!*alive)
                co_return;
        }
        // The forgotten card has left the list with its flags; the message still tells.
        if (m_rows->hasFlags(uuid)) {
            m_rows->flags(uuid).deleting = false;
            refreshRows();
        }
        showMessage(kept ? tr("Recording deleted from the box. It stays available in the cloud.")
                         : tr("Recording deleted."));
        co_return;
    }
    m_rows->flags(uuid).deleting = false;
    refreshRows();
    // Null when the deletion failed in another way; that case and a refusal for any other reason
    // share the general message.
    const auto *refused = std::get_if<RecordingDeleteRefused>(&outcome);
    if (refused && refused->error == "recording_active")
        showMessage(tr("This recording is still running. Stop it first."));
    else
        showMessage(tr("Could not delete the recording."));
}

QCoro::Task<> BoxPageController::runSignOut()
{
    const auto alive = m_alive;
    // The side bars close before the wait, so none stays open while the admin connection is being
    // ended.
    if (m_menu)
        m_menu->select(std::string(boxRootId));
    if (m_services.disconnectAdmin) {
        auto disconnecting = m_services.disconnectAdmin->call();
        co_await std::move(disconnecting);
    }
    // Must stay the last step: the overlay answers the signal by closing this controller during
    // the emit and leaving its deletion for later.
    if (*alive)
        Q_EMIT leaveRequested();
}

} // namespace zavro

#include "moc_box_page_controller.cpp"
