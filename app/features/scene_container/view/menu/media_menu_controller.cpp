/*
 * Turns the session page's media and the box state into the media panel's rows, and carries out
 * presses on them. Page, box, schedule and language changes lead to refresh(), which rebuilds the
 * rows through mediaMenuRows() and emits changed(). Selecting a video sends an event to the page,
 * so the selection shows only when the page's state comes back. Stopping a recording and changing
 * the upload exclusion run as coroutines, which check a shared alive flag after each wait before
 * touching the controller. The set of recordings being stopped links the stop coroutine to the
 * rows.
 */
#include "app/features/scene_container/view/menu/media_menu_controller.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_page_bloc.h"
#include "app/shared/failures/operation_failure_notification.h"
#include "app/shared/format/time_format.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/media_display_name.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"
#include "domain/features/sessions/use_cases/watch_session_upload_excluded_use_case.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"

#include <QVariantMap>

#include <algorithm>

using namespace std::chrono;

namespace zavro {

std::vector<MediaMenuRow> mediaMenuRows(const std::vector<Media> &media,
                                        const std::optional<std::string> &selectedId,
                                        bool boxConnected,
                                        const std::set<std::string> &liveRecordingIds,
                                        bool mayStartRecordings)
{
    // Sorts pointers into `media`, which avoids copying the entries; they are used only within
    // this call.
    std::vector<const Media *> sorted;
    for (const auto &m : media)
        sorted.push_back(&m);
    // Newest start first; entries with equal starts keep their incoming order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Media *a, const Media *b) { return a->startTime > b->startTime; });
    std::vector<MediaMenuRow> rows;
    for (const auto *m : sorted) {
        MediaMenuRow row;
        row.id = m->uuid;
        row.name = m->name;
        // An empty selection equals no id, so no row is then marked.
        row.selected = selectedId == m->uuid;
        // Media that needs the recorder is playable only while a box is connected; other media
        // does not depend on it.
        row.playable = !m->requiresRecorder() || boxConnected;
        row.noFormat = !m->format.has_value();
        row.live = m->recordingId && liveRecordingIds.count(*m->recordingId) > 0;
        // The right to start recordings also governs the stop button, and only a live row offers
        // it.
        row.showStop = row.live && mayStartRecordings;
        rows.push_back(std::move(row));
    }
    return rows;
}

MediaMenuController::MediaMenuController(MediaMenuServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_rows(std::make_unique<KeyedRowsModel>())
{
    // Start times are formatted with the localizations, so the callback has to rebuild the rows.
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] { refresh(); });
    // The page must not be null: it is dereferenced here and in later calls without a check,
    // whereas the box is optional.
    connect(m_services.page, &SessionPageBloc::stateChanged, this, &MediaMenuController::refresh);
    if (m_services.box)
        m_boxWatch = m_services.box->watch().listen([this](const ZavroBoxState &) { refresh(); });
    m_scheduleWatch = m_services.page->isScheduleLiveStream().listen([this](bool live) {
        if (live == m_scheduleLive)
            return;
        m_scheduleLive = live;
        refresh();
    });
    if (m_services.watchUploadExcluded)
        m_excludedWatch = m_services.watchUploadExcluded->call(m_services.page->sessionId())
                              .listen([this](bool excluded) {
                                  // The exclusion flag is not part of the rows, so signalling the
                                  // change is enough.
                                  m_excluded = excluded;
                                  Q_EMIT changed();
                              });
    // Fills the rows from the current state without waiting for one of the sources to report.
    refresh();
}

// The alive flag drops first, so a coroutine resuming during the teardown leaves the members
// alone. The subscriptions are cancelled because their callbacks capture `this`.
MediaMenuController::~MediaMenuController()
{
    *m_alive = false;
    m_boxWatch.cancel();
    m_scheduleWatch.cancel();
    m_excludedWatch.cancel();
    m_tasks.close();
}

std::optional<std::string> MediaMenuController::recorderId() const
{
    return m_services.box ? m_services.box->current().connectedRecorderId() : std::nullopt;
}

bool MediaMenuController::loaded() const
{
    return std::holds_alternative<SessionPageLoaded>(m_services.page->state());
}

bool MediaMenuController::uploadExclusionShown() const
{
    // A missing use case or rights callback hides the switch. toggleUploadExclusion() relies on
    // this check, since writeExclusion() dereferences the use case directly.
    return m_services.setUploadExcluded && m_services.mayEditSession &&
           m_services.mayEditSession(recorderId());
}

void MediaMenuController::refresh()
{
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_services.page->state());
    if (!loaded) {
        // Without a loaded page the panel is emptied, but m_stopping is kept, so a stop still in
        // progress shows again if the page returns with that recording live.
        m_controlsRow = false;
        m_rows->setRows({});
        Q_EMIT changed();
        return;
    }
    std::set<std::string> live;
    // These defaults stand when there is no box: recorder media is unplayable and no row is live.
    bool connected = false;
    bool intent = false;
    bool disrupted = false;
    if (m_services.box) {
        const auto state = m_services.box->current();
        connected = state.connectedRecorderId().has_value();
        intent = state.holdsRecordingIntent();
        disrupted = !state.disruptedCamerasOf(m_services.page->sessionId()).empty();
        for (const auto &recording : state.recordings)
            if (recording.type == BoxRecordingType::Live)
                live.insert(recording.uuid);
    }
    const bool mayStart =
        m_services.mayStartRecordings && m_services.mayStartRecordings(recorderId());
    // Disrupted cameras show the controls row regardless of rights. Otherwise it needs a live
    // schedule, the right to start and no recording intent: with all three but an intent already
    // held, the row stays hidden.
    m_controlsRow = (m_scheduleLive && mayStart && !intent) || disrupted;
    std::optional<std::string> selected;
    if (loaded->selectedMedia)
        selected = loaded->selectedMedia->uuid;
    const auto rows = mediaMenuRows(loaded->session().media, selected, connected, live, mayStart);
    const auto &l10n = m_l10n->get();
    QVariantList list;
    for (const auto &row : rows) {
        // A recording that no longer runs live takes its spinner with it.
        if (!row.live)
            m_stopping.erase(row.id);
        // The search cannot miss, because each row was built from this same media list.
        const auto *media =
            &*std::find_if(loaded->session().media.begin(), loaded->session().media.end(),
                           [&](const Media &m) { return m.uuid == row.id; });
        auto time = QString::fromStdString(formatStartTime(l10n, media->startTime));
        // A live recording shows its start alone; the length is added only once it is no longer
        // live and a duration is known.
        if (!row.live && media->duration)
            time += QStringLiteral(" - ") + QString::fromStdString(toMMSS(*media->duration));
        list.push_back(QVariantMap{{QStringLiteral("id"), QString::fromStdString(row.id)},
                                   {QStringLiteral("name"), mediaDisplayName(row.name)},
                                   {QStringLiteral("timeInfo"), time},
                                   {QStringLiteral("selected"), row.selected},
                                   {QStringLiteral("playable"), row.playable},
                                   {QStringLiteral("noFormat"), row.noFormat},
                                   {QStringLiteral("live"), row.live},
                                   {QStringLiteral("showStop"), row.showStop},
                                   {QStringLiteral("stopping"), m_stopping.count(row.id) > 0}});
    }
    m_rows->setRows(list);
    Q_EMIT changed();
}

bool MediaMenuController::activate(const QString &mediaId)
{
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_services.page->state());
    if (!loaded)
        return true;
    const auto &all = loaded->session().media;
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const Media &m) { return m.uuid == mediaId.toStdString(); });
    if (it == all.end())
        return true;
    // False is returned only for known media without a format. Ignored presses, such as an unknown
    // id, return true like a successful selection.
    if (!it->format)
        return false;
    // Repeats the rule behind `playable` against the box's present state instead of relying on the
    // row.
    const bool connected =
        m_services.box && m_services.box->current().connectedRecorderId().has_value();
    if (it->requiresRecorder() && !connected)
        return true;
    std::optional<system_clock::time_point> sessionTime;
    // Converts the current position in the old video to session time, so the event carries the
    // moment being watched. It stays empty without a selected video or a position source.
    if (loaded->selectedMedia && m_services.position)
        sessionTime = loaded->selectedMedia->sessionTimeForPosition(
            duration_cast<microseconds>(m_services.position->state()));
    SessionPageMediaSelected event;
    event.media = *it;
    event.sessionTime = sessionTime;
    event.policy = MediaSelectionPlaybackPolicy::PreserveCurrent;
    event.rememberTrack = true;
    m_services.page->add(std::move(event));
    return true;
}

std::optional<std::string> MediaMenuController::stoppableRecording(const std::string &mediaId) const
{
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_services.page->state());
    if (!loaded)
        return std::nullopt;
    const auto &all = loaded->session().media;
    const auto media =
        std::find_if(all.begin(), all.end(), [&](const Media &m) { return m.uuid == mediaId; });
    if (media == all.end() || !media->recordingId)
        return std::nullopt;
    // Reads the button's state from the rows as last built, so a recording can be stopped only
    // while its row offers that. The result is the recording's id, not the media id passed in.
    for (const auto &row : m_rows->rows()) {
        const auto map = row.toMap();
        if (map.value(QStringLiteral("id")).toString().toStdString() == mediaId)
            return map.value(QStringLiteral("showStop")).toBool() ? media->recordingId
                                                                  : std::nullopt;
    }
    return std::nullopt;
}

void MediaMenuController::stopRecording(const QString &mediaId)
{
    const auto id = mediaId.toStdString();
    // Both callbacks are checked here because stop() uses them without a further check. An id
    // already being stopped is ignored.
    if (!m_services.stopRecording || !m_services.confirmStop || m_stopping.count(id) ||
        !stoppableRecording(id))
        return;
    m_tasks.start(stop(id));
}

// The id is taken by value so that it survives the waits in the coroutine's frame.
QCoro::Task<> MediaMenuController::stop(std::string mediaId)
{
    auto alive = m_alive;
    auto confirming = m_services.confirmStop();
    const bool confirmed = co_await std::move(confirming);
    if (!*alive || !confirmed)
        co_return;
    // The card may have gone, or stopped offering the button, while the dialog was open.
    const auto recordingId = stoppableRecording(mediaId);
    // Two presses before either dialog is answered both get this far. The first one confirmed
    // inserts the id, and the second then finds it and ends.
    if (!recordingId || m_stopping.count(mediaId))
        co_return;
    // Inserted before the refresh so that the rebuilt row already reads as stopping.
    m_stopping.insert(mediaId);
    refresh();
    // This copy keeps the use case alive during the wait, even if the controller goes.
    auto useCase = m_services.stopRecording;
    auto task = useCase->call(*recordingId);
    auto result = co_await std::move(task);
    // After a success the id stays in the set, and refresh() removes it once the recording is no
    // longer live. Only a failure clears it here, which lets the user try again.
    if (!*alive || result.ok())
        co_return;
    m_stopping.erase(mediaId);
    refresh();
    // The notification service takes precedence; the plain notice is the fallback and uses the
    // failure's own message if it has one.
    if (m_services.notifications)
        m_services.notifications->notify(
            OperationFailureNotification(result.failure(), FailedOperation::StopRecording));
    else if (m_services.notify)
        m_services.notify(result.failure().message().value_or(tr("Unknown error").toStdString()));
}

void MediaMenuController::toggleUploadExclusion()
{
    // Passes the flag as it stands at the press, so a later change from the watch alters neither
    // the request nor the notice.
    if (uploadExclusionShown())
        m_tasks.start(writeExclusion(m_excluded));
}

QCoro::Task<> MediaMenuController::writeExclusion(bool before)
{
    auto alive = m_alive;
    auto useCase = m_services.setUploadExcluded;
    // Requests the opposite of the old flag: false before asks for exclusion, and success then
    // says the videos will not be uploaded.
    SetSessionUploadExcludedRequest request{!before, m_services.page->sessionId()};
    auto task = useCase->call(std::move(request));
    auto result = co_await std::move(task);
    // The alive flag is tested first because reading m_services needs the controller. Without a
    // notice callback the outcome is not shown.
    if (!*alive || !m_services.notify)
        co_return;
    if (!result.ok())
        m_services.notify(tr("Unknown error").toStdString());
    else if (before)
        m_services.notify(tr("Videos of this session will be uploaded again.").toStdString());
    else
        m_services.notify(tr("Videos of this session will not be uploaded.").toStdString());
}

} // namespace zavro

#include "moc_media_menu_controller.cpp"
