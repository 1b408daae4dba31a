/*
 * Keeps a container's rail buttons and the panels behind them in step with rights, features,
 * session page, voice channel, box, download and menu state. These sources are subscribed to in
 * the constructor or by the follow methods, and their changes lead to refresh(), which gathers a
 * fresh ContainerRailInputs, has containerRailEntries() turn it into buttons and then builds or
 * drops the models of the open panels. The resulting m_entries also decide what press() and the
 * talk methods accept, so a button that is not in the last refresh cannot act. Panel models for
 * stats and downloads live only while their item is on the menu's open path. After close() the
 * subscriptions are cancelled and refresh() does nothing.
 */
#include "app/features/scene_container/view/menu/container_menu_controller.h"

#include "app/features/scene_container/controller/container_stats_cubit.h"
#include "app/features/scene_container/view/menu/container_release_controller.h"
#include "app/features/scene_container/view/menu/presentation_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/widgets/live_tagging_permission.h"
#include "app/features/sharing/session_share_content.h"
#include "app/features/tactics/tactics_board_cubit.h"
#include "app/features/voice/voice_panel_model.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/presentation/presentation_service.h"
#include "app/shared/services/system_clipboard.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"
#include "app/shared/views/downloads/session_download_dialog_model.h"
#include "app/shared/views/gates/feature_gate.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/collections/set_collection_visibility_use_case.h"
#include "domain/features/downloads/session_download_container.h"
#include "domain/features/downloads/storage_full_sheet.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"
#include "domain/features/settings/feature_availability_service.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"
#include "domain/features/voice/active_voice_session.h"

#include "core/async/timer_source.h"
#include "core/stream/stream_combinators.h"

#include <QColor>
#include <QCoreApplication>
#include <QVariantMap>

namespace zavro {

namespace {

namespace ids = container_menu_ids;

// Without a menu the set is empty, so callers treat every panel as closed and need no null check
// of their own.
std::set<std::string> openIdsOf(const SideBarMenuController *menu)
{
    std::set<std::string> open;
    if (menu)
        for (const auto &item : menu->openPath())
            open.insert(item->id());
    return open;
}

// With no box connected there is no recorder, which later leaves the right to join voice false and
// the voice panel empty.
std::optional<std::string> firstRecorder(const PermissionContext &context)
{
    if (context.connectedRecorderIds.empty())
        return std::nullopt;
    return *context.connectedRecorderIds.begin();
}

} // namespace

// Builds the gates and helpers before the subscriptions and ends with one full refresh, so the
// rail has its rows before any source reports a change.
ContainerMenuController::ContainerMenuController(ContainerMenuInputs inputs,
                                                 ContainerMenuServices services, QObject *parent)
    : QObject(parent), m_in(std::move(inputs)), m_services(std::move(services)),
      m_rail(std::make_unique<KeyedRowsModel>())
{
    // Callers may leave the timers out; the Qt source then takes their place, and followStats()
    // hands it to the stats cubit.
    if (!m_in.timers)
        m_in.timers = qtTimerSource();
    const auto &features = m_services.features;
    m_statsFeature = std::make_unique<FeatureGate>(features, AppFeature::SessionStats);
    m_presentationFeature =
        std::make_unique<FeatureGate>(features, AppFeature::ExternalPresentation);
    m_voiceFeature = std::make_unique<FeatureGate>(features, AppFeature::VoiceChannels);
    m_tacticsFeature = std::make_unique<FeatureGate>(features, AppFeature::TacticsBoards);
    for (auto *gate : {m_statsFeature.get(), m_presentationFeature.get(), m_voiceFeature.get(),
                       m_tacticsFeature.get()})
        connect(gate, &FeatureGate::availableChanged, this, &ContainerMenuController::refresh);

    // The service is optional: the menu controller is then given a null pointer, and the rail is
    // told that no service is registered.
    m_presentationService = m_services.presentation;
    m_presentation = std::make_unique<PresentationMenuController>(m_presentationService.get());
    if (m_presentationService)
        connect(m_presentationService.get(), &PresentationService::changed, this,
                &ContainerMenuController::refresh);

    // A session fills only the session id and a collection only the collection id; for another
    // kind of container both keep their defaults.
    ContainerReleaseServices release;
    if (const auto *session = m_in.ref.as<SessionContainerRef>())
        release.sessionId = session->sessionId;
    if (const auto *collection = m_in.ref.as<CollectionContainerRef>())
        release.collectionId = collection->collectionId;
    release.sessionAccess = m_services.sessionAccess;
    release.sessionAudio = m_services.sessionAudio;
    release.collectionVisibility = m_services.collectionVisibility;
    // The callback holds its own copy of the notice centre instead of reaching through this
    // controller. Without a centre the text is dropped.
    release.notify = [centre = m_services.notices](const std::string &text) {
        if (centre)
            AppNoticeMessenger(centre.get()).showSnackBar(text);
    };
    m_release = std::make_unique<ContainerReleaseController>(std::move(release));

    if (const auto &contexts = m_services.rights.contexts)
        m_permissions = contexts->watch().listen([this](const PermissionContext &) { refresh(); });
    if (const auto &box = m_services.rights.box) {
        // The box state is reduced to one flag, true when at least one recording is live. Going
        // from one live recording to two leaves it true and causes no refresh; only a flip between
        // true and false rebuilds the rail.
        m_box = box->watch().listen([this](const ZavroBoxState &state) {
            bool live = false;
            for (const auto &recording : state.recordings)
                live = live || recording.type == BoxRecordingType::Live;
            if (live != m_boxRecordsLive) {
                m_boxRecordsLive = live;
                refresh();
            }
        });
    }
    if (m_services.voicePanel)
        m_voiceModel = m_services.voicePanel();
    if (m_services.shareContent)
        m_share = std::make_unique<SessionShareContentHost>(m_services.shareContent);
    // The bool is ignored on purpose: followVoice() asks the service for its active channel and
    // compares that with the one it holds.
    if (const auto &voice = m_services.voice)
        m_voiceChanges = voice->watchChanges().listen([this](bool) { followVoice(); });
    if (m_in.menu)
        connect(m_in.menu, &SideBarMenuController::changed, this,
                &ContainerMenuController::refresh);
    // Labels are translated when the rows are built, so this callback has to rebuild them through
    // refresh() for new texts to appear.
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] { refresh(); });
    // followVoice() refreshes only if a channel is already active, so the explicit refresh() after
    // it covers the start without one.
    followDownloadProgress();
    followVoice();
    refresh();
}

// Destruction after an explicit close() is fine, as the second call returns at once.
ContainerMenuController::~ContainerMenuController()
{
    close();
}

// Ends the subscriptions and drops the panel models. It may be called more than once, and the
// destructor calls it too.
void ContainerMenuController::close()
{
    if (m_closed)
        return;
    // Set before the teardown, so a refresh set off by one of the steps below returns early
    // instead of building panels again.
    m_closed = true;
    m_scheduleLive.cancel();
    m_permissions.cancel();
    m_box.cancel();
    m_voiceChanges.cancel();
    m_channelState.cancel();
    m_channel.reset();
    // An empty mode tells the voice model that no panel shows, the same value refresh() passes
    // while the voice item is closed.
    if (m_voiceModel)
        m_voiceModel->show(QString(), {}, {}, std::nullopt);
    m_downloadProgress.cancel();
    dropDownloadPanel();
    // The cubit goes before m_sceneStates because it was built on that subject's stream; the
    // subject has to outlive its reader.
    if (m_stats)
        m_stats->close();
    m_stats.reset();
    m_sceneStates.reset();
    // The menu is not deleted here, only let go. Once the pointer is null, openIdsOf() gives an
    // empty set and press() selects nothing.
    if (m_in.menu)
        disconnect(m_in.menu, nullptr, this, nullptr);
    m_in.menu = nullptr;
}

// Asks the permission rules about this container, either as a session, optionally with a recorder,
// or as a plain entity. The recorder id has no effect when sessionScope is false.
bool ContainerMenuController::allowed(Permission permission, bool sessionScope,
                                      std::optional<std::string> recorderId) const
{
    const auto &contexts = m_services.rights.contexts;
    const auto &service = m_services.rights.rules;
    // Without a permission context nothing restricts the menus.
    if (!contexts || !service)
        return true;
    const auto &entityId = m_in.ref.entityId();
    if (sessionScope)
        return service
            ->decide(contexts->current(), permission, SessionScope{entityId, std::move(recorderId)})
            .isAllowed();
    return service->decide(contexts->current(), permission, EntityScope{entityId}).isAllowed();
}

// True only when the scene list is denied because of the role. A denial for another reason gives
// false, and so do missing rules or a container that is not a session.
bool ContainerMenuController::playerOnly() const
{
    const auto &contexts = m_services.rights.contexts;
    const auto &service = m_services.rights.rules;
    if (!contexts || !service || !m_in.ref.as<SessionContainerRef>())
        return false;
    const auto decision = service->decide(contexts->current(), Permission::ViewSessionSceneList,
                                          SessionScope{m_in.ref.entityId(), std::nullopt});
    return !decision.isAllowed() && decision.reason() == DenialReason::InsufficientRole;
}

// Moves the subscriptions to the page the getter returns now. refresh() calls it first, since the
// page can appear, change or go while the controller lives, and the live tagging and tactics
// inputs are read from m_followedPage.
void ContainerMenuController::followSessionPage()
{
    auto *page = m_in.sessionPage ? m_in.sessionPage() : nullptr;
    if (page == m_followedPage)
        return;
    // The old page is let go completely before the new one is taken, so two pages never drive the
    // same flag.
    m_scheduleLive.cancel();
    if (m_followedPage)
        disconnect(m_followedPage, nullptr, this, nullptr);
    m_followedPage = page;
    // A new page starts as not live until its own stream says otherwise; without the reset it
    // would inherit the last value of the page before it.
    m_scheduleLiveValue = false;
    if (!page)
        return;
    connect(page, &SessionPageBloc::stateChanged, this, &ContainerMenuController::refresh);
    m_scheduleLive = page->isScheduleLiveStream().listen([this](bool live) {
        // Repeated values are dropped here. After the reset above, a first value of false causes
        // no refresh, while a first value of true does.
        if (live == m_scheduleLiveValue)
            return;
        m_scheduleLiveValue = live;
        refresh();
    });
}

// Follows the active voice channel, or none. Comparing the channel itself keeps a report about the
// same channel from renewing the subscription and rebuilding the rail.
void ContainerMenuController::followVoice()
{
    const auto &voice = m_services.voice;
    auto channel = voice ? voice->activeChannel() : nullptr;
    if (channel == m_channel)
        return;
    // The old state subscription ends before the channel is replaced. When the new channel is null
    // nothing is subscribed, and the refresh below shows the rail as not joined.
    m_channelState.cancel();
    m_channel = std::move(channel);
    if (m_channel)
        m_channelState =
            m_channel->watchState().listen([this](const ActiveVoiceState &) { refresh(); });
    refresh();
}

// Keeps the stats cubit alive exactly while the stats panel is open and its feature is available.
// Repeated calls are cheap: an existing cubit is kept, so its state survives the many refreshes
// while the panel stays open.
void ContainerMenuController::followStats()
{
    const auto open = openIdsOf(m_in.menu);
    const bool wanted = open.count(ids::stats) && m_statsFeature->isAvailable();
    if (!wanted) {
        if (m_stats) {
            m_stats->close();
            m_stats.reset();
        }
        m_sceneStates.reset();
        return;
    }
    if (m_stats)
        return;
    const auto &entityId = m_in.ref.entityId();
    // Without the matching use case the stream stays default constructed and is passed on like
    // that.
    Stream<std::vector<SceneTagDefinition>> definitions;
    if (const auto &watch = m_services.tagDefinitions)
        definitions = watch->call(entityId, false);
    Stream<std::vector<SceneTagCategory>> categories;
    if (const auto &watch = m_services.tagCategories)
        categories = watch->call(entityId);
    // The container's scenes now and at each later ready state: all of them, not the list the
    // filters leave.
    auto state = m_in.state;
    // The list stays empty while the container is not ready. refresh() adds the scenes to the
    // subject once a ready state arrives.
    auto scenesNow = std::vector<ContainerScene>{};
    if (const auto *ready = std::get_if<SceneContainerReady>(&state()))
        scenesNow = ready->scenes;
    m_sceneStates = std::make_unique<BehaviorSubject<std::vector<ContainerScene>>>();
    // The subject gets its value before the cubit is built on its stream, so there is already a
    // list to start from, even if it is an empty one.
    m_sceneStates->add(scenesNow);
    m_stats = std::make_unique<ContainerStatsCubit>(std::move(definitions), m_sceneStates->stream(),
                                                    std::move(categories), m_in.timers);
}

// Leaves a panel that is open but can no longer be shown. For voice that covers more than the
// feature: voicePanel() is also empty once no recorder is connected.
void ContainerMenuController::closePanelsWithoutFeature()
{
    if (!m_in.menu)
        return;
    const auto open = openIdsOf(m_in.menu);
    const bool statsGone = open.count(ids::stats) && !m_statsFeature->isAvailable();
    const bool presentationGone =
        open.count(ids::presentation) && !m_presentationFeature->isAvailable();
    const bool voiceGone = open.count(ids::voice) && voicePanel().isEmpty();
    // Selecting the root closes the open panel. A refresh set off by this menu change finds the
    // panel off the open path and so does not select again.
    if (statsGone || presentationGone || voiceGone)
        m_in.menu->select(std::string(ids::root));
}

// Rebuilds everything from the current state instead of patching what changed, so any source may
// call it in any order. The steps matter: the page is followed first, the rail is computed next,
// then the panels are adjusted, and changed() comes last so that listeners read finished state.
void ContainerMenuController::refresh()
{
    if (m_closed)
        return;
    followSessionPage();
    const auto &state = m_in.state();
    const auto *ready = std::get_if<SceneContainerReady>(&state);
    const bool isSession = m_in.ref.as<SessionContainerRef>() != nullptr;
    const bool isCollection = m_in.ref.as<CollectionContainerRef>() != nullptr;

    // An open stats panel gets scenes only when the list differs, because refresh() also runs for
    // changes such as talking or download progress. While the container is not ready the last list
    // stays.
    if (ready && m_sceneStates &&
        (!m_sceneStates->hasValue() || m_sceneStates->value() != ready->scenes))
        m_sceneStates->add(ready->scenes);

    // Inputs not set below keep their defaults, which are false or empty. Without a session page,
    // for instance, live tagging and tactics both count as not selected.
    ContainerRailInputs in;
    in.ready = ready != nullptr;
    if (ready)
        in.capabilities = ready->capabilities;
    in.isSession = isSession;
    in.playerOnly = playerOnly();
    if (m_followedPage) {
        in.liveTagging.pageExists = true;
        in.liveTagging.mayTagLive = canLiveTagInSession(m_services.rights, m_in.ref.entityId());
        // The page's state is read only when it is loaded; in any other state the mode is unknown
        // and the button is not selected.
        const auto *loaded = std::get_if<SessionPageLoaded>(&m_followedPage->state());
        in.liveTagging.selected = loaded && loaded->mode == SessionPageMode::LiveTagging;
        in.liveTagging.scheduleLive = m_scheduleLiveValue;
    }
    in.statsFeature = m_statsFeature->isAvailable();
    in.tactics.featureAvailable = m_tacticsFeature->isAvailable();
    if (auto *tactics = m_in.tactics ? m_in.tactics() : nullptr)
        in.tactics.hasBoardsOrDefaults = tactics->hasBoardsOrDefaults();
    // The session check comes first because allowed() returns true when there are no permission
    // rules, which alone would let a collection pass.
    in.tactics.mayView = isSession && allowed(Permission::ViewTacticsBoards, true);
    if (m_followedPage) {
        const auto *page = std::get_if<SessionPageLoaded>(&m_followedPage->state());
        in.tactics.selected = page && page->mode == SessionPageMode::Tactics;
    }
    in.presentationFeature = m_presentationFeature->isAvailable();
    in.presentationServiceRegistered = m_presentationService != nullptr;
    in.presenting = m_presentation->presenting();
    // Releasing applies to sessions and collections and is decided on the entity, while sharing
    // needs a session and is decided in the session's scope.
    m_mayRelease = (isSession || isCollection) && allowed(Permission::UseCollections, false);
    m_mayShare = isSession && allowed(Permission::ShareSession, true);
    // Another session gets a new content and state.
    if (const auto *sessionRef = m_in.ref.as<SessionContainerRef>(); sessionRef && m_share)
        m_share->show(m_mayShare ? sessionRef->sessionId : std::string(),
                      m_in.sessionPage ? m_in.sessionPage() : nullptr);
    in.mayShare = m_mayShare;
    in.mayRelease = m_mayRelease;
    in.voice.featureAvailable = m_voiceFeature->isAvailable();
    if (const auto &contexts = m_services.rights.contexts)
        in.voice.recorderId = firstRecorder(contexts->current());
    // The right to join is decided for this particular recorder, so without one mayJoin stays
    // false whatever the rules say.
    if (in.voice.recorderId)
        in.voice.mayJoin = allowed(Permission::JoinVoiceChannel, true, in.voice.recorderId);
    // Joined and connected are separate: a channel that is held but still connecting gives joined
    // true and connected false. Locked talk counts as talking just like a held button.
    if (m_channel) {
        const auto voice = m_channel->state();
        in.voice.joined = true;
        in.voice.connected = voice.phase == VoiceConnectionPhase::Connected;
        in.voice.pttEnabled = voice.ptt != PttState::Disabled;
        in.voice.talking = voice.ptt == PttState::Holding || voice.ptt == PttState::Locked;
    }
    in.boxRecordsLive = m_boxRecordsLive;
    in.downloadProgress = m_latestDownload;
    in.openIds = openIdsOf(m_in.menu);
    // The entries are kept as well as turned into rows, because press() and the talk methods look
    // up ids and flags in them.
    m_entries = containerRailEntries(in);
    m_rail->setRows(railEntries());
    // Without a ready state or a header the release controller keeps the flags it was last given.
    if (ready && ready->header)
        m_release->setHeaderFlags(ready->header->releasedToPlayers,
                                  ready->header->playerAudioEnabled);
    // These two run before closePanelsWithoutFeature(), which may change the menu and thereby
    // start another refresh inside this one.
    followStats();
    followDownloadPanel(ready);
    closePanelsWithoutFeature();
    if (m_voiceModel) {
        // The channel list is loaded only while the voice menu shows it.
        const auto *sessionRef = m_in.ref.as<SessionContainerRef>();
        // Uses the open path taken earlier in this refresh. If the voice panel was just closed for
        // lack of a feature or recorder, voicePanel() is empty, so the model still gets no mode.
        const bool shown = in.openIds.count(ids::voice) > 0;
        m_voiceModel->show(shown ? voicePanel() : QString(),
                           sessionRef ? sessionRef->sessionId : std::string(), m_in.ref.entityId(),
                           in.voice.recorderId);
    }
    Q_EMIT changed();
}

// Turns the entries into the maps the view reads by name, in the same order as m_entries.
QVariantList ContainerMenuController::railEntries() const
{
    QVariantList list;
    for (const auto &entry : m_entries) {
        // An empty label stays empty and is not looked up for translation. The colour goes through
        // fromRgba so that its alpha counts: 0x80FF0000 is a half transparent red. An entry with
        // key "k" gets the dot key "k.live_dot", except for voice.
        list.push_back(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(entry.id)},
            {QStringLiteral("key"), QString::fromStdString(entry.key)},
            {QStringLiteral("icon"), entry.icon},
            {QStringLiteral("label"),
             entry.label.empty()
                 ? QString()
                 : QCoreApplication::translate("ContainerMenuRail", entry.label.c_str())},
            {QStringLiteral("selected"), entry.selected},
            {QStringLiteral("enabled"), entry.enabled},
            {QStringLiteral("dot"), entry.dot},
            {QStringLiteral("holdToTalk"), entry.holdToTalk},
            {QStringLiteral("bar"), entry.bar},
            {QStringLiteral("barColor"), QColor::fromRgba(entry.barColor)},
            {QStringLiteral("barFill"), entry.barFill},
            // The voice button's dot tells the connection, under the voice panel's own key.
            {QStringLiteral("dotKey"),
             entry.id == ids::voice
                 ? QString::fromUtf8(VoiceViewKeys::railConnectionIndicator.data(),
                                     qsizetype(VoiceViewKeys::railConnectionIndicator.size()))
                 : QString::fromStdString(entry.key + ".live_dot")},
            // The tactics entry is drawn as a formation rather than a glyph of the font.
            {QStringLiteral("formation"), entry.id == ids::tactics}});
    }
    return list;
}

// Subscribes to the session's download record, whether or not the download panel is open, because
// the rail's progress bar shows it too. Other containers have no such record.
void ContainerMenuController::followDownloadProgress()
{
    const auto *session = m_in.ref.as<SessionContainerRef>();
    const auto &progress = m_services.downloadProgress;
    if (!session || !progress)
        return;
    m_downloadProgress = progress->call(session->sessionId)
                             .listen([this](const Result<SessionDownloadProgress> &record) {
                                 // Only a record counts: after an error the bar shows nothing
                                 // known.
                                 std::optional<SessionDownloadProgress> latest;
                                 if (record)
                                     latest = record.value();
                                 // Equal records cause no refresh. After a known record, a first
                                 // error clears it and refreshes; a second error compares empty
                                 // with empty and stops here.
                                 if (latest == m_latestDownload)
                                     return;
                                 m_latestDownload = std::move(latest);
                                 refresh();
                             });
}

// Creates the download model when its panel opens and drops it when the panel closes, the
// container stops being ready or the right to download goes.
void ContainerMenuController::followDownloadPanel(const SceneContainerReady *ready)
{
    const auto *session = m_in.ref.as<SessionContainerRef>();
    const bool wanted = ready && ready->capabilities.canDownload && session &&
                        openIdsOf(m_in.menu).count(ids::download) > 0;
    if (!wanted) {
        dropDownloadPanel();
        return;
    }
    // The existing model is kept over later refreshes, so a progress update does not restart the
    // dialog.
    if (m_download)
        return;
    const auto &factory = m_services.downloads;
    // With no factory, or when it returns no container, m_download stays empty and the next
    // refresh tries again while the panel is open.
    auto container = factory ? factory->create(session->entityId, session->sessionId) : nullptr;
    if (!container)
        return;
    m_download = std::make_unique<SessionDownloadDialogModel>(
        std::move(container), m_services.storageFull,
        [this]() -> const AppLocalizations & { return m_l10n->get(); },
        QColor::fromRgba(0xFF9E9E9E));
    m_download->setDiagnosticsHandler(
        [this](const Result<std::string> &exported) { onDiagnostics(exported); });
}

// Releasing the pointer empties m_download at once, so reopening the panel builds a new model even
// if the old one still awaits deletion. Calling it without a model does nothing.
void ContainerMenuController::dropDownloadPanel()
{
    if (!m_download)
        return;
    m_download->close();
    // The panel may still bind to it during this change: it goes with the next turn of the loop.
    m_download.release()->deleteLater();
}

// Receives the exported diagnostics text or the failure of the export. A failure is shown if a
// failure presenter exists, and the clipboard is then left as it was.
void ContainerMenuController::onDiagnostics(const Result<std::string> &exported)
{
    if (!exported) {
        if (const auto &failures = m_services.failures)
            failures->showFailureSnackBar(exported.failure());
        return;
    }
    const auto &centre = m_services.notices;
    // A desktop has no share sheet: the text goes to the clipboard, ready to paste anywhere.
    copyToSystemClipboard(QString::fromStdString(exported.value()));
    // Only the message depends on the notice centre; the text has been copied either way.
    if (centre)
        AppNoticeMessenger(centre.get())
            .showSnackBar(tr("Download diagnostics copied to the clipboard").toStdString());
}

bool ContainerMenuController::sceneMenuEditable() const
{
    // The editable panel lists the events of a session page and nothing else. A container that
    // may edit scenes without one (a coach's collection) lists its own scenes in the plain list.
    const auto *ready = std::get_if<SceneContainerReady>(&m_in.state());
    // All three conditions are needed: a ready state, capabilities that allow editing, and a scene
    // menu from the getter.
    return ready && ready->capabilities.isEditable() && sceneMenu() != nullptr;
}

// Asked for on each call and not cached, so it follows the getter; null when there is no getter or
// no menu yet.
SceneMenuController *ContainerMenuController::sceneMenu() const
{
    return m_in.sceneMenu ? m_in.sceneMenu() : nullptr;
}

// Names the voice panel to show: empty for none, "active" with a joined channel and "channels" to
// choose one. It needs a session, a connected recorder, the voice service and the feature, so a
// held channel alone does not show a panel.
QString ContainerMenuController::voicePanel() const
{
    const bool session = m_in.ref.as<SessionContainerRef>() != nullptr;
    const auto &contexts = m_services.rights.contexts;
    const bool recorder = contexts && firstRecorder(contexts->current()).has_value();
    if (!session || !recorder || !m_services.voice || !m_voiceFeature->isAvailable())
        return {};
    return m_channel ? QStringLiteral("active") : QStringLiteral("channels");
}

// The same choice as an enum. It asks voicePanel() first so that both forms agree on when there is
// no panel.
VoicePanelView ContainerMenuController::voicePanelView() const
{
    const auto mode = voicePanel();
    if (mode.isEmpty())
        return VoicePanelView::NoVoicePanel;
    return m_channel ? VoicePanelView::VoiceActive : VoicePanelView::VoiceChannels;
}

// Handles a press by the id of a rail entry. Ids that the last refresh did not show, or showed as
// disabled, are ignored.
void ContainerMenuController::press(const QString &id)
{
    const auto key = id.toStdString();
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const ContainerRailEntry &e) { return e.id == key; });
    if (it == m_entries.end() || !it->enabled)
        return;
    // Live tagging and tactics open no panel. They ask the session page for the opposite of the
    // entry's selected flag, and the button itself changes only when the page's new state leads to
    // a refresh.
    if (key == ids::liveTagging) {
        if (m_followedPage)
            m_followedPage->add(SessionPageLiveTaggingToggled{!it->selected});
        return;
    }
    if (key == ids::tactics) {
        if (m_followedPage)
            m_followedPage->add(SessionPageTacticsToggled{!it->selected});
        return;
    }
    // With the stats panel closed, pressing "stats" selects "stats"; with it open, the same press
    // selects "container_main_menu" and closes it.
    if (m_in.menu)
        m_in.menu->select(railPressTarget(key, openIdsOf(m_in.menu)));
}

// Talking needs both an entry that allows holding and a followed channel. The entry stands for the
// rail's rules, so a button that does not offer hold to talk cannot open the microphone.
void ContainerMenuController::talkStart()
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [](const ContainerRailEntry &e) { return e.holdToTalk; });
    if (it != m_entries.end() && m_channel)
        m_channel->pressTalk();
}

void ContainerMenuController::talkEnd()
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [](const ContainerRailEntry &e) { return e.holdToTalk; });
    if (it != m_entries.end() && m_channel)
        m_channel->releaseTalk();
}

// Empty for a container that is not a session.
QString ContainerMenuController::sessionId() const
{
    const auto *session = m_in.ref.as<SessionContainerRef>();
    return session ? QString::fromStdString(session->sessionId) : QString();
}

// Reads the getter directly, so it can already return a new page that m_followedPage takes over
// only at the next refresh. Null without a getter or a page.
QObject *ContainerMenuController::sessionPageObject() const
{
    return m_in.sessionPage ? static_cast<QObject *>(m_in.sessionPage()) : nullptr;
}

} // namespace zavro

#include "moc_container_menu_controller.cpp"
