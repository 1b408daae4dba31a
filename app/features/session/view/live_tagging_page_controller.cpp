/*
 * Turns taps on a board of tags into scenes and keeps the board in step with the session. Changes
 * of the session page, the sport engine, the schedule and the run arrive as signals or callbacks;
 * the controller updates its own copies and emits changed(), which also rebuilds the board's rows.
 * Taps either collect in a selection with an anchor time or, in quick mode, make a scene at once,
 * and all scenes pass through createScene(). Closing may have to wait: for a pending write in
 * stopRunBeforeClose(), for the current frame when the right to tag is lost. After dispose() the
 * handlers and commands return early.
 */
#include "app/features/session/view/live_tagging_page_controller.h"

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/tagging_focus_chips.h"
#include "app/features/session/view/widgets/live_tag_board_layout.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/features/tags/tag_sections.h"
#include "app/shared/format/text_color.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_spec.h"
#include "app/shared/views/lists/keyed_rows_model.h"

#include "core/async/timer_source.h"

#include <QColor>

#include <algorithm>

using namespace std::chrono;

namespace zavro {
namespace {

// Alpha is kept and comes first in the text: 0xff336699 gives "#ff336699".
QString argbColor(std::uint32_t argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

std::vector<Tag> sessionTags(const SessionPageState &state)
{
    const auto *loaded = std::get_if<SessionPageLoaded>(&state);
    return loaded ? loaded->session().availableSceneTags() : std::vector<Tag>{};
}

/// Awaits a preference write; a failure only costs the remembered choice, so it is logged.
QCoro::Task<> storeLogged(QCoro::Task<Result<void>> write, ZavroLogger log)
{
    // Both the write and the logger are by-value parameters, so the coroutine's frame owns them
    // and the caller need not keep either alive.
    const auto written = co_await write;
    if (!written.ok())
        log.warning("a tagging preference could not be stored", ErrorInfo(written.failure()));
}

// Order and length count, names and colours do not: {a, b} differs from {b, a}, while a renamed
// tag still compares equal.
bool sameUuids(const std::vector<Tag> &a, const std::vector<Tag> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Tag &x, const Tag &y) { return x.uuid == y.uuid; });
}

} // namespace

LiveTaggingPageController::LiveTaggingPageController(LiveTaggingPageServices services, bool mayTag,
                                                     QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_mayTag(mayTag)
{
    Q_ASSERT(m_services.page && m_services.edits);
    // The defaults must be in place before the run, the frame timer and the events surface are
    // built from them below.
    if (!m_services.timers)
        m_services.timers = qtTimerSource();
    if (!m_services.clock)
        m_services.clock = systemWallClock();
    m_run = std::make_unique<LiveTaggingRun>(*m_services.timers, m_services.clock,
                                             [this] { Q_EMIT changed(); });
    m_afterFrame = m_services.timers->createTimer([this] { closeAfterRightLost(); });
    m_focusChips = std::make_unique<TaggingFocusChips>(*m_services.page);
    // The board follows every change by category, so that its delegates stay while the run's
    // clock ticks and a tap redraws one section.
    m_sectionRows = std::make_unique<KeyedRowsModel>();
    // Connected before anyone outside can connect. Qt calls slots in the order of connection, so
    // later listeners to changed() find the rows already rebuilt.
    connect(this, &LiveTaggingPageController::changed, this,
            [this] { m_sectionRows->setRows(sections()); });

    m_quickMode = m_services.edits->liveTaggingQuickMode();
    const auto quick = duration_cast<seconds>(m_services.edits->quickSceneDuration()).count();
    // A stored length of zero or less falls back to 10 seconds and a long one is capped at an
    // hour: 0 gives 10, 45 stays 45, 7200 gives 3600.
    m_quickSeconds = quick > 0 ? static_cast<int>(std::min<std::int64_t>(quick, 3600)) : 10;

    connect(m_services.page, &SessionPageBloc::stateChanged, this,
            &LiveTaggingPageController::onSessionPage);
    connect(m_services.edits, &SessionEventModificationBloc::writesSettled, this,
            &LiveTaggingPageController::onWritesSettled);
    // The signals report later changes only, so the state the page already has is copied by hand
    // here.
    m_isLoaded = std::holds_alternative<SessionPageLoaded>(m_services.page->state());
    m_available = sessionTags(m_services.page->state());
    if (m_services.sportEngine)
        connect(m_services.sportEngine.data(), &SportEngineCubit::stateChanged, this,
                &LiveTaggingPageController::onSportEngine);
    if (const auto *loaded = std::get_if<SessionPageLoaded>(&m_services.page->state())) {
        m_tagging = loaded->taggingTags;
        m_focus = loaded->taggingFocus();
    }
    // The session ends when its schedule stops being live while the page is open; a session
    // that was not live when the page opened has not ended in front of the user.
    m_subscriptions.bag(m_services.page->isScheduleLiveStream().listen([this](const bool &live) {
        if (live) {
            m_sawScheduleLive = true;
            return;
        }
        if (m_sawScheduleLive && !m_sessionEnded)
            onSessionEnded();
    }));
    // onSessionPage() uses m_events without a null check, so the surface has to exist before the
    // first state change is delivered.
    m_events = std::make_unique<LiveTaggingEventsSurface>(
        *m_services.page, m_services.sportEngine, m_services.auth, m_services.operatorControls,
        m_services.timers);
    // Nothing emits changed() during a plain construction, so the first rows are set directly.
    m_sectionRows->setRows(sections());
    // A page opened without the right takes the same way out as one that loses it later.
    if (!m_mayTag)
        onTaggingRightLost();
}

LiveTaggingPageController::~LiveTaggingPageController()
{
    dispose();
}

// May be called by the owner and again by the destructor; the second call does nothing.
void LiveTaggingPageController::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown, so that a callback set off by one of the steps below returns at its
    // own check.
    m_disposed = true;
    m_subscriptions.close();
    m_tasks.close();
    m_run->dispose();
    m_afterFrame->stop();
    m_focusChips->dispose();
    m_events->dispose();
    if (m_services.page)
        disconnect(m_services.page, nullptr, this, nullptr);
    if (m_services.edits)
        disconnect(m_services.edits, nullptr, this, nullptr);
    if (m_services.sportEngine)
        disconnect(m_services.sportEngine.data(), nullptr, this, nullptr);
}

system_clock::time_point LiveTaggingPageController::now() const
{
    return m_services.clock();
}

bool LiveTaggingPageController::loaded() const
{
    return m_isLoaded;
}

LiveTaggingPageController::Body LiveTaggingPageController::body() const
{
    // The order decides: with no tags at all both lists are empty, and that must not be blamed on
    // the focus. With 12 tags available and none within the focus, the answer is FocusHidesAll.
    // Before the page has loaded it is NoTags.
    if (m_available.empty())
        return Body::NoTags;
    if (m_tagging.empty())
        return Body::FocusHidesAll;
    return Body::Board;
}

double LiveTaggingPageController::anchorMs() const
{
    // Zero stands for "no anchor". Otherwise the value is milliseconds since the epoch, which a
    // double holds exactly.
    if (!m_anchor)
        return 0;
    return static_cast<double>(duration_cast<milliseconds>(m_anchor->time_since_epoch()).count());
}

double LiveTaggingPageController::elapsedMs() const
{
    return static_cast<double>(m_run->elapsed().count());
}

bool LiveTaggingPageController::isSelected(const std::string &uuid) const
{
    return std::any_of(m_selected.begin(), m_selected.end(),
                       [&](const Tag &tag) { return tag.uuid == uuid; });
}

// The pointer leads into m_tagging and is valid only until that list is next replaced; copy the
// tag to keep it longer.
const Tag *LiveTaggingPageController::taggingTag(const std::string &uuid) const
{
    const auto found = std::find_if(m_tagging.begin(), m_tagging.end(),
                                    [&](const Tag &tag) { return tag.uuid == uuid; });
    return found == m_tagging.end() ? nullptr : &*found;
}

QVariantList LiveTaggingPageController::sections() const
{
    QVariantList rows;
    // The flag tells the view what tapCategory() enforces: in quick mode a whole category cannot
    // be tapped.
    const bool locked = quickMode();
    for (const auto &section : tagSectionsOf(m_tagging)) {
        QVariantList tags;
        int selected = 0;
        for (const auto &tag : section.tags) {
            const bool on = isSelected(tag.uuid);
            selected += on ? 1 : 0;
            tags.push_back(QVariantMap{{"uuid", QString::fromStdString(tag.uuid)},
                                       {"name", QString::fromStdString(tag.name)},
                                       {"selected", on}});
        }
        // For a category with 5 tags, 2 of them selected, count is 5 and selectedCount is 2.
        rows.push_back(QVariantMap{
            {"id", QString::fromStdString(section.category.uuid)},
            {"uuid", QString::fromStdString(section.category.uuid)},
            {"name", QString::fromStdString(section.category.name)},
            {"color", argbColor(section.category.color)},
            {"onColor", calculateTextColor(QColor::fromRgba(section.category.color)).name()},
            {"locked", locked},
            {"count", static_cast<int>(section.tags.size())},
            {"selectedCount", selected},
            {"tags", tags}});
    }
    return rows;
}

QVariantMap LiveTaggingPageController::gridShape(double width, double height, int count) const
{
    const auto shape = liveTagGridShape(width, height, count);
    return {{"columns", shape.columns}, {"rows", shape.rows}};
}

QVariantMap LiveTaggingPageController::boardLayout(double height) const
{
    // Counted over the same sections as sections() walks, so the counts stand in the order of the
    // board's rows.
    std::vector<int> counts;
    for (const auto &section : tagSectionsOf(m_tagging))
        counts.push_back(static_cast<int>(section.tags.size()));
    const auto layout = liveTagBoardLayout(counts, height);
    QVariantList heights;
    for (const double h : layout.heights)
        heights.push_back(h);
    return {{"scrolls", layout.scrolls}, {"heights", heights}};
}

void LiveTaggingPageController::onSessionPage()
{
    if (m_disposed)
        return;
    const auto &state = m_services.page->state();
    const auto *loaded = std::get_if<SessionPageLoaded>(&state);
    const bool wasLoaded = m_isLoaded;
    auto available = sessionTags(state);
    auto tagging = loaded ? loaded->taggingTags : std::vector<Tag>{};
    auto focus = loaded ? loaded->taggingFocus() : std::set<std::string>{};
    auto actions = LiveTaggingEventsSurface::actionsOf(*m_services.page);
    // The workspace's state changes with every player tick; only these matter here.
    if (wasLoaded == (loaded != nullptr) && sameUuids(available, m_available) &&
        sameUuids(tagging, m_tagging) && focus == m_focus && actions == m_events->actions()) {
        // A rename or recolour of a tag keeps its uuid: the board shows the new look.
        m_available = std::move(available);
        m_tagging = std::move(tagging);
        return;
    }
    // Only a change between two loaded states prunes the selection. When the page leaves the
    // loaded state its tag list is empty, and pruning against that would throw away everything the
    // user has picked.
    const bool taggingChanged = wasLoaded && loaded && !sameUuids(tagging, m_tagging);
    m_isLoaded = loaded != nullptr;
    m_available = std::move(available);
    m_tagging = std::move(tagging);
    m_focus = std::move(focus);
    // Must follow the assignment of m_tagging, which pruneSelection() looks the tags up in.
    if (taggingChanged)
        pruneSelection();
    m_events->setActions(std::move(actions));
    Q_EMIT changed();
}

void LiveTaggingPageController::onSportEngine()
{
    if (m_disposed)
        return;
    if (m_events->refreshManifest())
        Q_EMIT changed();
}

LiveTaggingPageController::Surface LiveTaggingPageController::surface() const
{
    // Without tags there is nothing to tag, without controls no events to record; the user's
    // pick counts only where both exist, and a new page opens on the events.
    if (!hasOperatorControls())
        return Surface::Tags;
    if (hasTags() && m_pickedEvents == false)
        return Surface::Tags;
    return Surface::Events;
}

void LiveTaggingPageController::selectSurface(Surface surface)
{
    if (m_disposed || !switcherShown())
        return;
    // Without this check any other value would count as a pick of the tags, since `events` would
    // be false for it.
    if (surface != Surface::Tags && surface != Surface::Events)
        return;
    const bool events = surface == Surface::Events;
    // Picking the surface already picked causes no redraw.
    if (m_pickedEvents == events)
        return;
    m_pickedEvents = events;
    Q_EMIT changed();
}

std::vector<Tag> LiveTaggingPageController::withinFocus(std::vector<Tag> tags) const
{
    // While the page is not loaded m_tagging is empty, and filtering against it would strip every
    // tag from a scene; the tags are then kept as they are.
    if (tags.empty() || !std::holds_alternative<SessionPageLoaded>(m_services.page->state()))
        return tags;
    std::erase_if(tags, [&](const Tag &tag) { return taggingTag(tag.uuid) == nullptr; });
    return tags;
}

// The single way to a stored scene. Without `tags` it takes the current selection, without `start`
// it counts back from the anchor. It leaves the selection and the anchor alone, so callers that
// used them clear them afterwards.
void LiveTaggingPageController::createScene(milliseconds duration,
                                            std::optional<system_clock::time_point> start,
                                            bool startedBeforeRightLost,
                                            std::optional<std::vector<Tag>> tags)
{
    // The exception lets closeAfterRightLost() save a run begun while tagging was still allowed;
    // m_mayTag is already false by then.
    if (m_disposed || !(m_mayTag || startedBeforeRightLost))
        return;
    auto chosen = withinFocus(tags ? std::move(*tags) : m_selected);
    // The anchor marks the end of the scene, not its start: anchored at 12:00:20, a 15 second
    // scene starts at 12:00:05. Without an anchor the scene ends now. A given start makes both
    // irrelevant.
    const auto end = m_anchor.value_or(now());
    const auto startTime = start.value_or(end - duration);
    m_services.edits->add(SceneCreated{startTime, std::nullopt, duration, std::move(chosen)});
}

void LiveTaggingPageController::updateSelection(std::vector<Tag> selection)
{
    // Only the first tap sets the anchor. With tags tapped at 12:00:20 and 12:00:26, the scene
    // still ends at 12:00:20, so taking time to choose does not shift it. It stays until
    // clearSelection(), even if the selection becomes empty.
    if (!m_anchor)
        m_anchor = now();
    m_selected = std::move(selection);
    Q_EMIT changed();
}

void LiveTaggingPageController::clearSelection()
{
    m_anchor.reset();
    m_selected.clear();
    Q_EMIT changed();
}

// Drops selected tags that have left the board. The anchor survives as long as one tag stays, and
// the caller emits changed() for that case.
void LiveTaggingPageController::pruneSelection()
{
    if (m_selected.empty())
        return;
    auto kept = m_selected;
    std::erase_if(kept, [&](const Tag &tag) { return taggingTag(tag.uuid) == nullptr; });
    if (kept.size() == m_selected.size())
        return;
    // Goes through clearSelection() so that the anchor goes too; otherwise the next selection
    // would inherit an old time.
    if (kept.empty()) {
        clearSelection();
        return;
    }
    m_selected = std::move(kept);
}

void LiveTaggingPageController::cancelTagging()
{
    clearSelection();
    m_run->cancel();
    // The changed() from clearSelection() went out before the run was cancelled, so the views need
    // to be told again.
    Q_EMIT changed();
}

void LiveTaggingPageController::tapTag(const QString &tagUuid)
{
    if (m_disposed)
        return;
    // A tag that has just left the board is no longer found, and the tap is ignored.
    const auto *tag = taggingTag(tagUuid.toStdString());
    if (!tag)
        return;
    if (quickMode()) {
        // A second tap on the same tag within quickTapRepeatWindow is taken as a bounce and makes
        // no scene; a tap on another tag always passes this check.
        const auto at = now();
        // The wall clock may step back: a tap "before" the last one is a press of its own.
        if (m_lastQuickTapAt && m_lastQuickTag == tag->uuid && at >= *m_lastQuickTapAt &&
            at - *m_lastQuickTapAt < quickTapRepeatWindow)
            return;
        // Only accepted taps are remembered. With taps on one tag at 0, 0.6 and 1.2 windows, the
        // second is dropped and the third, measured from the first, makes a scene.
        m_lastQuickTag = tag->uuid;
        m_lastQuickTapAt = at;
        // A copy, because `tag` points into m_tagging and should not be relied on once the scene
        // has been handed over.
        const Tag tapped = *tag;
        createScene(seconds{m_quickSeconds}, std::nullopt, false, std::vector<Tag>{tapped});
        Q_EMIT quickTagged(tagUuid);
        return;
    }
    auto next = m_selected;
    if (isSelected(tag->uuid))
        std::erase_if(next, [&](const Tag &t) { return t.uuid == tag->uuid; });
    else
        next.push_back(*tag);
    updateSelection(std::move(next));
}

void LiveTaggingPageController::tapCategory(const QString &categoryUuid)
{
    if (m_disposed || quickMode())
        return;
    const auto uuid = categoryUuid.toStdString();
    std::vector<Tag> inCategory;
    for (const auto &tag : m_tagging) {
        if (tag.category.uuid == uuid)
            inCategory.push_back(tag);
    }
    // Needed because all_of() is true for an empty range, which would send an unknown category
    // into the deselecting branch and set an anchor.
    if (inCategory.empty())
        return;
    // A partly selected category is completed first: with 2 of 5 selected, one tap adds the other
    // 3 and the next removes all 5.
    const bool all = std::all_of(inCategory.begin(), inCategory.end(),
                                 [&](const Tag &tag) { return isSelected(tag.uuid); });
    auto next = m_selected;
    if (all) {
        std::erase_if(next, [&](const Tag &tag) { return tag.category.uuid == uuid; });
    } else {
        for (const auto &tag : inCategory) {
            if (!isSelected(tag.uuid))
                next.push_back(tag);
        }
    }
    updateSelection(std::move(next));
}

void LiveTaggingPageController::pressDuration(int secondsLong)
{
    // While a run is going its own start and stop set the length, so the fixed durations are
    // refused.
    if (m_disposed || m_run->running() || secondsLong <= 0)
        return;
    createScene(seconds{secondsLong});
    // Also drops the anchor, so that the next scene is timed from its own first tap.
    clearSelection();
}

void LiveTaggingPageController::startStop()
{
    if (m_disposed)
        return;
    if (!m_run->running()) {
        m_run->start();
        return;
    }
    // A stopped run that still holds its label stops nothing.
    if (const auto stopped = m_run->stop()) {
        // The run's own start is passed on, so the anchor of tags tapped before or during the run
        // does not move the scene; the tags themselves come from the selection.
        createScene(stopped->duration, stopped->start);
        clearSelection();
    }
}

void LiveTaggingPageController::clear()
{
    if (!m_disposed)
        cancelTagging();
}

void LiveTaggingPageController::toggleQuickMode()
{
    if (m_disposed)
        return;
    // The selection and a running scene belong to the mode being left and are dropped without
    // being stored.
    cancelTagging();
    m_quickMode = !m_quickMode;
    Q_EMIT changed();
    // The new mode applies at once and the write follows in the background; if the write fails,
    // the mode stays for this page.
    m_tasks.start(storeLogged(m_services.edits->setLiveTaggingQuickMode(m_quickMode), m_log));
}

void LiveTaggingPageController::selectQuickDuration(int secondsLong)
{
    if (m_disposed || secondsLong <= 0)
        return;
    m_quickSeconds = secondsLong;
    Q_EMIT changed();
    m_tasks.start(
        storeLogged(m_services.edits->setInitialSceneDuration(seconds{secondsLong}), m_log));
}

// Ends an open run so that the window can close. readyToClose() comes either at once, when no
// write is pending, or from onWritesSettled(), during the stop or later. A failed write withholds
// it.
void LiveTaggingPageController::stopRunBeforeClose()
{
    if (m_disposed || m_savingBeforeClose || !runOpen())
        return;
    // Set first: a store that answers at once settles inside the stop.
    m_savingBeforeClose = true;
    startStop();
    // The write has already settled inside startStop(), and onWritesSettled() has given the
    // answer; going on would signal a second time.
    if (!m_savingBeforeClose)
        return;
    if (m_services.edits->writesInFlight() == 0) {
        // Nothing was written (the right to tag is gone): nothing to wait for.
        m_savingBeforeClose = false;
        Q_EMIT readyToClose();
        return;
    }
    // Writes are still in flight: the views learn of the wait, and onWritesSettled() finishes the
    // closing.
    Q_EMIT changed();
}

void LiveTaggingPageController::onWritesSettled(bool failed)
{
    if (m_disposed || !m_savingBeforeClose)
        return;
    // Reset before anything is emitted and on failure as well, so a later settling of other writes
    // cannot close the window.
    m_savingBeforeClose = false;
    Q_EMIT changed();
    if (failed) {
        m_log.warning("The running scene could not be stored; the window stays open");
        return;
    }
    Q_EMIT readyToClose();
}

void LiveTaggingPageController::closePage()
{
    if (!m_disposed)
        leave();
}

// Only asks the session page to turn live tagging off; this object is neither disposed nor deleted
// here.
void LiveTaggingPageController::leave()
{
    m_services.page->add(SessionPageLiveTaggingToggled{false});
}

void LiveTaggingPageController::showAllCategories()
{
    if (!m_disposed)
        m_services.page->add(SessionPageTaggingFocusCleared{});
}

void LiveTaggingPageController::setMayTag(bool mayTag)
{
    // Only the step from allowed to not allowed counts; repeated calls with false do nothing more.
    const bool lost = m_mayTag && !mayTag;
    m_mayTag = mayTag;
    if (lost)
        onTaggingRightLost();
}

void LiveTaggingPageController::onTaggingRightLost()
{
    if (m_rightLostHandled || m_disposed)
        return;
    // Makes the closing happen at most once for this controller, so the notice and the request to
    // leave are not repeated.
    m_rightLostHandled = true;
    // After the current frame: the page has shown what the user did last.
    m_afterFrame->start(milliseconds{0});
}

void LiveTaggingPageController::closeAfterRightLost()
{
    if (m_disposed)
        return;
    // Has to come before cancelTagging(), which would discard the run. A run started at 10:00:00
    // and cut off here at 10:00:40 is stored as a 40 second scene.
    if (const auto stopped = m_run->stop())
        createScene(stopped->duration, stopped->start, true);
    // Tags selected without a run are dropped: no duration was ever chosen for them.
    cancelTagging();
    // The notice is optional; without a notice centre the page still closes.
    if (m_services.notices) {
        TransientNoticeOptions options;
        options.title = tr("Tagging no longer allowed").toStdString();
        options.variant = AppNoticeVariant::Warning;
        // The centre's set has no "blocked" sign; the lock says the same.
        options.icon = AppNoticeIcon::Lock;
        m_services.notices->upsert(AppNoticeSpec::transient(
            rightLostNoticeId,
            tr("You can no longer tag in this team. Live tagging was closed, scenes you already "
               "captured are kept.")
                .toStdString(),
            std::move(options)));
    }
    m_log.info("the right to tag live was lost; live tagging closes");
    leave();
}

void LiveTaggingPageController::onSessionEnded()
{
    if (m_disposed)
        return;
    // Unlike the loss of the right to tag, the end of the session stores nothing: an open run and
    // the selection are discarded.
    cancelTagging();
    // Set after cancelTagging(), whose signals still went out with the old value, hence the
    // further changed(). The flag also keeps the schedule listener from coming here twice.
    m_sessionEnded = true;
    Q_EMIT changed();
}

} // namespace zavro

#include "moc_live_tagging_page_controller.cpp"
