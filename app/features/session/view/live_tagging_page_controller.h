#pragma once

#include "app/features/session/session_kinds.h"
#include "app/features/session/view/live_tagging_events_surface.h"
#include "app/features/session/view/live_tagging_run.h"
#include "app/features/sport_engine/controller/operator_action_recorder.h"

#include "domain/models/tag/tag.h"

#include "core/async/task_set.h"
#include "core/log/log_time.h"
#include "core/log/zavro_logger.h"
#include "core/stream/subscription_bag.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class AppNoticeCenter;
class AuthStateRepository;
class KeyedRowsModel;
class OneShotTimer;
class SessionEventModificationBloc;
class SessionPageBloc;
class SportEngineCubit;
class TaggingFocusChips;
class TimerSource;

/// What the live tagging page works with; the workspace owns all of it.
struct LiveTaggingPageServices
{
    SessionPageBloc *page = nullptr;
    SessionEventModificationBloc *edits = nullptr;
    /// Where the loss of the right to tag is announced; optional.
    QPointer<AppNoticeCenter> notices;
    /// The session's sport engine; without one the page has no operator controls.
    QPointer<SportEngineCubit> sportEngine;
    /// Whose name new match events are recorded under; the session's own without it.
    std::shared_ptr<const AuthStateRepository> auth;
    /// What the operator views record with; without its use cases they record nothing.
    OperatorControlServices operatorControls;
    std::shared_ptr<TimerSource> timers; // Qt timers when empty
    WallClock clock;                     // the system clock when empty
};

/// The live tagging page of an open session: the tag selection with the moment it began, the
/// start/stop run, quick mode, and the scenes they make, each sent as one `SceneCreated` to the
/// session's scene editing. Reads the session page for the tags, the tagging focus and the end of
/// the session; closes live tagging through it. Lives while the page is shown: the selection and
/// the run go with it, quick mode and the quick duration are stored preferences. The view only
/// renders these properties and forwards taps. Main thread only.
class LiveTaggingPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workspace while the session tags live")
    Q_MOC_INCLUDE("app/features/session/view/tagging_focus_chips.h")
    Q_MOC_INCLUDE("app/features/sport_engine/view/widgets/operator_control_bar_model.h")
    Q_MOC_INCLUDE("app/features/sport_engine/view/tracking/handball_cockpit_model.h")
    Q_MOC_INCLUDE("app/shared/views/lists/keyed_rows_model.h")
    /// False until the session page has loaded: the view shows a progress indicator.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    /// NoTags (the session has none), FocusHidesAll or Board.
    Q_PROPERTY(zavro::LiveTaggingPageController::Body body READ body NOTIFY changed)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY changed)
    Q_PROPERTY(bool quickMode READ quickMode NOTIFY changed)
    /// The length of a quick scene in whole seconds.
    Q_PROPERTY(int quickDuration READ quickDuration NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    /// The selection's moment as milliseconds since the epoch; 0 without one.
    Q_PROPERTY(double anchorMs READ anchorMs NOTIFY changed)
    /// The "Scene End" hint over the board: an anchor, no run, quick mode off.
    Q_PROPERTY(bool selectionHintShown READ selectionHintShown NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    /// Whole milliseconds the run has lasted, frozen once it stopped.
    Q_PROPERTY(double elapsedMs READ elapsedMs NOTIFY changed)
    Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY changed)
    /// A run is open: Start was pressed and Stop not yet. The window asks before it closes.
    Q_PROPERTY(bool runOpen READ runOpen NOTIFY changed)
    /// The run was stopped for the window to close, and its scene is on its way to the store.
    Q_PROPERTY(bool savingBeforeClose READ savingBeforeClose NOTIFY changed)
    /// The board's categories, one row each (see `sections`), changed in place by category: a
    /// tick of the running clock leaves them alone, a tap changes the row of its category only.
    Q_PROPERTY(zavro::KeyedRowsModel *sections READ sectionRows CONSTANT)
    /// The tagging focus chips over the board.
    Q_PROPERTY(zavro::TaggingFocusChips *focus READ focus CONSTANT)
    /// The session ended while the page was open: the view shows the closing dialog.
    Q_PROPERTY(bool sessionEnded READ sessionEnded NOTIFY changed)
    /// Tags (the tag board and its action bar) or Events (the sport engine's operator
    /// controls, which record match events).
    Q_PROPERTY(zavro::LiveTaggingPageController::Surface surface READ surface NOTIFY changed)
    /// The switcher between the two surfaces: only for a session with tags and operator controls.
    Q_PROPERTY(bool switcherShown READ switcherShown NOTIFY changed)
    /// Which operator view the events surface shows.
    Q_PROPERTY(zavro::session_kinds::EventsView eventsView READ eventsView NOTIFY changed)
    /// The operator control bar of the events surface; without buttons unless `eventsView` is
    /// `EventsControlBar`.
    Q_PROPERTY(zavro::OperatorControlBarModel *controlBar READ controlBar CONSTANT)
    /// The handball cockpit of the events surface; empty unless `eventsView` is `EventsCockpit`.
    Q_PROPERTY(zavro::HandballCockpitModel *cockpit READ cockpit CONSTANT)
public:
    /// The lengths of the duration buttons and quick chips, in this order.
    static constexpr int durations[] = {5, 10, 20, 30};
    static constexpr auto tickInterval = LiveTaggingRun::tickInterval;
    static constexpr auto stoppedRunHold = LiveTaggingRun::stoppedRunHold;
    /// A second quick-mode tap on the same tag within this time is the same press (a double tap
    /// or a bouncing touch): it makes no second scene. Long enough for a double click, short
    /// enough that a coach marking two moments of one tag in a row is not slowed down.
    static constexpr auto quickTapRepeatWindow = std::chrono::milliseconds{400};
    static constexpr const char *rightLostNoticeId = "live-tagging-right-lost";

    enum class Body { NoTags, FocusHidesAll, Board };
    Q_ENUM(Body)
    enum class Surface { Tags, Events };
    Q_ENUM(Surface)

    /// `mayTag` is whether the user may tag in this session now; without it the page closes
    /// after its first frame.
    LiveTaggingPageController(LiveTaggingPageServices services, bool mayTag,
                              QObject *parent = nullptr);
    ~LiveTaggingPageController() override;

    bool loaded() const;
    Body body() const;
    bool hasTags() const { return !m_available.empty(); }
    bool quickMode() const { return m_quickMode && hasTags(); }
    int quickDuration() const { return m_quickSeconds; }
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    double anchorMs() const;
    bool selectionHintShown() const { return !quickMode() && m_anchor && !m_run->running(); }
    bool running() const { return m_run->running(); }
    double elapsedMs() const;
    bool clearEnabled() const { return m_anchor || m_run->running(); }
    bool runOpen() const { return m_run->open(); }
    bool savingBeforeClose() const { return m_savingBeforeClose; }
    /// One entry per category on the board: "id" and "uuid" (the category's), "name", "color",
    /// "onColor" (the text colour on it), "locked", "count", "selectedCount", "tags" (each
    /// "uuid", "name", "selected").
    QVariantList sections() const;
    KeyedRowsModel *sectionRows() const { return m_sectionRows.get(); }
    TaggingFocusChips *focus() const { return m_focusChips.get(); }
    bool sessionEnded() const { return m_sessionEnded; }
    bool mayTag() const { return m_mayTag; }
    bool hasOperatorControls() const { return m_events->hasOperatorControls(); }
    Surface surface() const;
    bool switcherShown() const { return hasTags() && hasOperatorControls(); }
    EventsView eventsView() const { return m_events->eventsView(); }
    OperatorControlBarModel *controlBar() const { return m_events->controlBar(); }
    HandballCockpitModel *cockpit() const { return m_events->cockpit(); }
    /// Whose name the operator views record new match events under.
    std::string eventOwnerId() const { return m_events->eventOwnerId(); }

    /// The workspace's answer to "may this user tag here", asked again at each of its rebuilds;
    /// only a change from true to false counts.
    void setMayTag(bool mayTag);

    /// A tap on a tag button: toggles it, or in quick mode makes its one-tag scene.
    Q_INVOKABLE void tapTag(const QString &tagUuid);
    /// A tap on a category header: selects the rest of its tags, or clears them all when every
    /// one is selected; nothing in quick mode.
    Q_INVOKABLE void tapCategory(const QString &categoryUuid);
    /// A duration button: a scene of that length ending at the selection's moment (or now).
    Q_INVOKABLE void pressDuration(int seconds);
    Q_INVOKABLE void startStop();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void toggleQuickMode();
    Q_INVOKABLE void selectQuickDuration(int seconds);
    /// The close button, and the session-ended dialog's.
    Q_INVOKABLE void closePage();
    /// The answer "stop and save" to the window's close during a run: stops the run as Stop
    /// does, and says `readyToClose` once its scene is stored. A scene that could not be stored
    /// keeps the window open (its failure is shown).
    Q_INVOKABLE void stopRunBeforeClose();
    Q_INVOKABLE void showAllCategories();
    /// A tap on a segment of the switcher. Remembered while the page lives.
    Q_INVOKABLE void selectSurface(zavro::LiveTaggingPageController::Surface surface);

    /// The grid of one board section ("columns", "rows") for `count` tags in that space.
    Q_INVOKABLE QVariantMap gridShape(double width, double height, int count) const;
    /// How the board stacks its sections in `height`: "scrolls" and "heights".
    Q_INVOKABLE QVariantMap boardLayout(double height) const;

    /// Stops the timers and the session watch; an open run goes without a scene.
    void dispose();

Q_SIGNALS:
    void changed();
    /// A quick scene was made from this tag: the view flashes its button.
    void quickTagged(const QString &tagUuid);
    /// The run stopped by `stopRunBeforeClose` is stored: the window may close.
    void readyToClose();

private:
    void onSessionPage();
    void onSportEngine();
    void createScene(std::chrono::milliseconds duration,
                     std::optional<std::chrono::system_clock::time_point> start = std::nullopt,
                     bool startedBeforeRightLost = false,
                     std::optional<std::vector<Tag>> tags = std::nullopt);
    std::vector<Tag> withinFocus(std::vector<Tag> tags) const;
    void updateSelection(std::vector<Tag> selection);
    void clearSelection();
    void pruneSelection();
    void cancelTagging();
    void onTaggingRightLost();
    void closeAfterRightLost();
    void onSessionEnded();
    void onWritesSettled(bool failed);
    void leave();
    std::chrono::system_clock::time_point now() const;
    bool isSelected(const std::string &uuid) const;
    const Tag *taggingTag(const std::string &uuid) const;

    LiveTaggingPageServices m_services;
    bool m_mayTag = true;
    bool m_disposed = false;
    std::vector<Tag> m_available;
    std::optional<bool> m_pickedEvents;
    std::vector<Tag> m_tagging;
    std::set<std::string> m_focus;
    bool m_isLoaded = false;
    std::vector<Tag> m_selected;
    std::optional<std::chrono::system_clock::time_point> m_anchor;
    bool m_quickMode = false;
    int m_quickSeconds = 10;
    /// The tag and moment of the last quick scene, to take a repeated tap for the same press.
    std::string m_lastQuickTag;
    std::optional<std::chrono::system_clock::time_point> m_lastQuickTapAt;
    bool m_rightLostHandled = false;
    bool m_sessionEnded = false;
    bool m_sawScheduleLive = false;
    bool m_savingBeforeClose = false;
    std::unique_ptr<LiveTaggingRun> m_run;
    std::unique_ptr<OneShotTimer> m_afterFrame;
    std::unique_ptr<TaggingFocusChips> m_focusChips;
    std::unique_ptr<KeyedRowsModel> m_sectionRows;
    std::unique_ptr<LiveTaggingEventsSurface> m_events;
    SubscriptionBag m_subscriptions;
    TaskSet m_tasks;
    ZavroLogger m_log{"LiveTaggingPage"};
};

} // namespace zavro
