/*
 * Builds the session parts as the ready states ask for them and keeps the page playback, the
 * tagging host and the view in step with them. `ensure()` fills in what is missing, and the new
 * group reports back through `pageStateChanged`. That leads to `onSessionPageState()`, which
 * compares the mode with `m_shownMode`, updates the tagging host and emits `modeChanged()`.
 * Closing starts with `beginClose()`, which drops the group while the scene edits and sport engine
 * it was given still exist; the other close steps then close those.
 */
#include "app/features/scene_container/view/workspace_session_host.h"

#include "app/features/scene_container/view/live_tagging_host.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/recording_controls_model.h"
#include "app/features/scene_container/view/scene_page_playback.h"
#include "app/features/scene_container/view/workspace_page_builder.h"
#include "app/features/scene_container/view/workspace_session_group.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/session_seek_bar_overlays.h"
#include "app/features/session/view/live_tagging_page_controller.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/tactics/tactics_board_cubit.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/gates/feature_gate.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"

#include <QPointer>

namespace zavro {

WorkspaceSessionHost::WorkspaceSessionHost(const WorkspacePageBuilder &builder,
                                           ScenePagePlayback &playback, SideBarMenuController *menu,
                                           TaskSet &tasks,
                                           std::function<void(const std::string &)> go,
                                           QObject *parent)
    : QObject(parent), m_builder(builder), m_playback(playback), m_menu(menu), m_tasks(tasks),
      m_go(std::move(go)), m_tagging(std::make_unique<LiveTaggingHost>(builder))
{
    connect(m_tagging.get(), &LiveTaggingHost::matchSetupChanged, this,
            &WorkspaceSessionHost::matchSetupChanged);
    connect(m_tagging.get(), &LiveTaggingHost::matchStarted, this,
            &WorkspaceSessionHost::followLiveTagging);
    m_sportEngine = builder.makeSportEngine();
    if (m_sportEngine) {
        // The tagging host chooses between the set-up and live tagging by the engine's view.
        connect(m_sportEngine.get(), &SportEngineCubit::stateChanged, this,
                &WorkspaceSessionHost::followLiveTagging);
        // The group is looked up when the signal fires, not captured, because it can be dropped
        // and rebuilt while the engine stays. Between two groups the labels have nothing to
        // refresh.
        connect(m_sportEngine.get(), &SportEngineCubit::stateChanged, this, [this] {
            if (m_group && m_group->sceneMenu)
                m_group->sceneMenu->refreshLabels();
        });
    }
    auto tactics = builder.makeTactics();
    m_tacticsBoard = std::move(tactics.board);
    m_tacticsGate = std::move(tactics.gate);
    // The check holds a plain pointer, which stays valid because the host owns the board and
    // doesn't replace it after construction.
    if (auto *board = m_tacticsBoard.get())
        setUnsavedDraftCheck([board] { return board->hasUnsavedDraft(); });
}

WorkspaceSessionHost::~WorkspaceSessionHost() = default;

SessionPageBloc *WorkspaceSessionHost::sessionPage() const
{
    return m_group ? m_group->bloc.get() : nullptr;
}

LiveTaggingPageController *WorkspaceSessionHost::liveTagging() const
{
    return m_tagging->liveTagging();
}

MatchSetupLauncher *WorkspaceSessionHost::matchSetup() const
{
    return m_tagging->matchSetup();
}

// Returns none while the gate is off, although the board itself still exists and `tacticsBoard()`
// still returns it. `onSessionPageState()` relies on that difference to tell a switched-off
// feature from a missing board.
TacticsBoardCubit *WorkspaceSessionHost::tactics() const
{
    return m_tacticsGate && m_tacticsGate->isAvailable() ? m_tacticsBoard.get() : nullptr;
}

// Only asks the session page to leave; the mode seen by `sessionMode()` changes once the page has
// a new state. Without a session page it does nothing.
void WorkspaceSessionHost::leaveTactics()
{
    if (auto *page = sessionPage())
        page->add(SessionPageTacticsToggled{false});
}

bool WorkspaceSessionHost::tacticsDraftUnsaved() const
{
    // Any missing piece (no session page, another mode, no board) counts as saved.
    return sessionMode() == SessionMode::TacticsMode && m_unsavedDraft && m_unsavedDraft();
}

// Reads the mode afresh from the page's state, so it can be ahead of `m_shownMode` while a change
// is being handled. A page that is still loading or has failed gives `NoSessionMode`, just as no
// group does.
SessionMode WorkspaceSessionHost::sessionMode() const
{
    const auto *loaded =
        m_group ? std::get_if<SessionPageLoaded>(&m_group->bloc->state()) : nullptr;
    if (!loaded)
        return SessionMode::NoSessionMode;
    switch (loaded->mode) {
    case SessionPageMode::LiveTagging: return SessionMode::LiveTaggingMode;
    case SessionPageMode::Tactics: return SessionMode::TacticsMode;
    case SessionPageMode::Media: break;
    }
    return SessionMode::MediaMode;
}

void WorkspaceSessionHost::ensure(const ContainerCapabilities &capabilities)
{
    // Scene edits come before the group, which takes a pointer to them when it is made. The
    // recording row can come last, because the group's `openRecordingDialog` looks it up at the
    // time of the call.
    ensureSceneEditing(capabilities);
    ensureGroup(capabilities);
    if (!m_recordingControls)
        m_recordingControls = m_builder.makeRecordingControls(capabilities, m_go, m_tasks);
}

void WorkspaceSessionHost::ensureSceneEditing(const ContainerCapabilities &capabilities)
{
    if (m_sceneEditing)
        return;
    m_sceneEditing = m_builder.makeSceneEditing(capabilities);
    if (m_sceneEditing)
        connect(m_sceneEditing.get(), &SessionEventModificationBloc::stateChanged, this,
                &WorkspaceSessionHost::onSceneEditingState);
}

// The refusal is a passing state: the bloc sets it and at once restores the one before, so it has
// to be caught during this signal. Reading the state later would miss it.
void WorkspaceSessionHost::onSceneEditingState()
{
    if (m_closed || !m_sceneEditing ||
        !std::holds_alternative<SessionEventDeletionRefused>(m_sceneEditing->state()))
        return;
    if (const auto &centre = m_builder.services().notices)
        AppNoticeMessenger(centre.get())
            .showSnackBar(tr("Imported events can't be deleted.").toStdString());
}

void WorkspaceSessionHost::ensureGroup(const ContainerCapabilities &capabilities)
{
    if (m_group)
        return;
    WorkspaceSessionGroupInputs inputs;
    inputs.player = m_playback.player();
    inputs.viewport = m_playback.viewport();
    inputs.menu = m_menu;
    inputs.edits = m_sceneEditing.get();
    inputs.sportEngine = m_sportEngine.get();
    inputs.context = this;
    inputs.pageStateChanged = [this] { onSessionPageState(); };
    inputs.openRecordingDialog = [this] {
        if (m_recordingControls)
            m_recordingControls->openDialog();
    };
    auto group = m_builder.makeSessionGroup(capabilities, std::move(inputs));
    // No group leaves `m_group` empty, so the next `ensure()` tries again.
    if (!group)
        return;
    // Stored before the calls below, since both `followSeekBarOverlays()` and
    // `onSessionPageState()` read `m_group`. The last call picks up whatever state the page
    // already has, without waiting for its next change.
    m_group = std::move(group);
    m_playback.setSessionPage(m_group->bloc.get());
    followSeekBarOverlays();
    onSessionPageState();
}

void WorkspaceSessionHost::followSeekBarOverlays()
{
    const auto *session = m_builder.ref().as<SessionContainerRef>();
    if (!m_group || !session)
        return;
    auto &overlays = m_playback.seekBarOverlays();
    // A pointer over an event's icon names it as its card in the scene list does.
    overlays.setActionLabel([menu = QPointer<SceneMenuController>(m_group->sceneMenu.get())](
                                const SessionAction &action) {
        // The overlays can outlive this group's menu, so the guarded pointer gives an empty label
        // once the menu is destroyed.
        return menu ? menu->actionLabel(action) : std::string();
    });
    std::optional<Stream<Result<SessionDownloadProgress>>> progress;
    if (const auto &watch = m_builder.services().downloadProgress)
        progress = watch->call(session->sessionId);
    overlays.bind(*m_group->bloc, m_sceneEditing.get(), std::move(progress));
}

void WorkspaceSessionHost::dropGroup()
{
    if (!m_group)
        return;
    // The live tagging page lets go of the session page before it closes.
    m_tagging->dropLiveTagging();
    // Moved into a local first: `group()` and `sessionPage()` already return none when the views
    // react to `changed()`, yet the old parts stay alive until they have let go. Closing before
    // the signal would leave views on closed cubits.
    auto group = std::move(m_group);
    m_playback.setSessionPage(nullptr);
    m_playback.unbindSeekBarOverlays();
    // The views let go of the live edge and the camera row first.
    Q_EMIT changed();
    group->close();
    // With the group gone the mode reads as `NoSessionMode`. A page dropped in live tagging
    // therefore still emits `modeChanged()` once, while one that never loaded emits nothing.
    onSessionPageState();
}

void WorkspaceSessionHost::onSessionPageState()
{
    if (!m_closed)
        m_playback.refreshTimeInfo();
    const auto mode = sessionMode();
    // Tactics mode needs the tactics boards feature.
    if (mode == SessionMode::TacticsMode && m_tacticsBoard && !tactics()) {
        // Returns before `m_shownMode` is touched, so the view is never told of a tactics mode it
        // can't show. The page's next state brings control back here with the new mode.
        leaveTactics();
        return;
    }
    if (mode == m_shownMode) {
        // The tagging host is updated even when the mode is the same, because the page behind it
        // or the scene edits may have changed.
        followLiveTagging();
        return;
    }
    m_shownMode = mode;
    // `followLiveTagging()` reads `m_shownMode`, so it runs after the assignment; it runs before
    // the signal so that views handling `modeChanged()` find `liveTagging()` up to date.
    followLiveTagging();
    Q_EMIT modeChanged();
}

void WorkspaceSessionHost::followLiveTagging()
{
    const bool tagging =
        !m_closed && m_group && m_sceneEditing && m_shownMode == SessionMode::LiveTaggingMode;
    m_tagging->follow(tagging ? m_group->bloc.get() : nullptr, m_sceneEditing.get(),
                      m_sportEngine.get());
}

// A linear search in which the first match wins. The pointer reaches into the loaded session's own
// events, so use it at once, as the callers here do, and don't keep it across a state change.
const SessionEvent *WorkspaceSessionHost::sessionEventOf(const std::string &id) const
{
    const auto *loaded =
        m_group ? std::get_if<SessionPageLoaded>(&m_group->bloc->state()) : nullptr;
    if (!loaded || id.empty())
        return nullptr;
    for (const auto &event : loaded->session().events) {
        if (sessionEventUuid(event) == id)
            return &event;
    }
    return nullptr;
}

void WorkspaceSessionHost::selectEvent(const std::string &id)
{
    const auto *loaded =
        m_group ? std::get_if<SessionPageLoaded>(&m_group->bloc->state()) : nullptr;
    if (loaded && loaded->selectedEvent != id) {
        if (const auto *event = sessionEventOf(id))
            m_group->bloc->add(SessionPageEventSelected{*event});
    }
}

// Unlike `selectEvent()`, this doesn't compare with the current selection, so the same event can
// be replayed again and again. A found event implies a group, hence no check on `m_group`.
void WorkspaceSessionHost::replayEvent(const std::string &id)
{
    if (const auto *event = sessionEventOf(id))
        m_group->bloc->add(SessionPageEventReplayRequested{*event});
}

void WorkspaceSessionHost::beginClose()
{
    // Set before the drop, because `dropGroup()` ends in `onSessionPageState()`, which must no
    // longer refresh the playback's time info.
    m_closed = true;
    dropGroup();
}

// Runs after `beginClose()`, as the group was handed the scene edits. The objects are closed but
// not released, so their accessors still return them.
void WorkspaceSessionHost::closeEditing()
{
    if (m_sceneEditing)
        m_sceneEditing->close();
    if (m_tacticsBoard)
        m_tacticsBoard->close();
}

void WorkspaceSessionHost::closeRecordingControls()
{
    if (m_recordingControls)
        m_recordingControls->close();
}

void WorkspaceSessionHost::closeSportEngine()
{
    // The match set-up is dropped while the engine is still open, and only then is the engine
    // closed.
    m_tagging->dropMatchSetup();
    if (m_sportEngine)
        m_sportEngine->close();
}

} // namespace zavro

#include "moc_workspace_session_host.cpp"
