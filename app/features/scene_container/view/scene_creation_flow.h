#pragma once

#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "crdt/json/json_value.h"
#include "domain/models/session/media.h"
#include "domain/models/tag/tag.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AuthStateRepository;
class CreateSessionActionUseCase;
class KeyedRowsModel;
class NotificationService;
class SessionEventModificationBloc;
class SessionPageBloc;
class SportEngineCubit;
class TaggingFocusChips;
class ZavroVideoPlayerController;

/// What the scene creation flow works with; the workspace owns all of it.
struct SceneCreationFlowServices
{
    SessionPageBloc *page = nullptr;
    SessionEventModificationBloc *edits = nullptr;
    /// The seek bar's player: the page's, or the clamped one of a scene.
    ZavroVideoPlayerController *player = nullptr;
    /// Where "Selected media not found" and a refused match event are reported; optional.
    NotificationService *notifications = nullptr;
    /// The session's sport engine: its event buttons give the dialog an events mode. Without
    /// it, or without the use case that records the events, the dialog makes scenes only.
    SportEngineCubit *sportEngine = nullptr;
    std::shared_ptr<CreateSessionActionUseCase> createSessionAction;
    /// Who owns a recorded event; without it the session does.
    std::shared_ptr<AuthStateRepository> auth;
};

/// What the creation dialog closes with: a scene of a signed length in whole seconds, a range
/// still to be marked on the seek bar (no duration), or a match event of the sport engine (an
/// event type with its fixed metadata, and neither name, duration nor tags).
struct SceneCreationDialogResult
{
    std::optional<std::string> name;
    std::optional<std::int64_t> durationSeconds;
    std::vector<Tag> tags;
    std::optional<std::string> eventType;
    std::optional<JsonValue> metadata;

    bool operator==(const SceneCreationDialogResult &) const = default;
};

/// The scene made from a length `d` chosen at the video position `p`: from the earlier to the
/// later of `p` and `p + d`, never before the video's start.
struct SceneFromPoint
{
    std::chrono::microseconds start{0};
    std::chrono::microseconds duration{0};
    bool operator==(const SceneFromPoint &) const = default;
};
SceneFromPoint sceneFromPoint(std::chrono::microseconds point, std::chrono::seconds length);

/// "+10 s", "0 s", "-10 s".
QString sceneDurationText(double seconds);

/// The manifest's operator controls that record an event with one tap: the objects of its
/// "operator_controls" list whose "kind" is the text "emit_action" and whose "emits" is a text,
/// in their order. Anything else, and a manifest without such a list, gives none.
std::vector<JsonValue> sceneCreationEventControls(const JsonValue &manifest);

/// Creating a scene after the fact from the player: `start()` pauses the video, remembers the
/// current point and opens the creation dialog, whose state lives here while it is open (name,
/// a length of -30 to +30 s, the chosen tags among those the tagging focus shows, and whether
/// it shows the sport engine's event buttons or the scene form). The dialog's choice becomes a
/// `SceneCreated` (after the chosen length is stored as the next initial one), the start of a
/// range marked on the seek bar, or a session action at the current point; playback resumes
/// afterwards when the video was playing, except while a range is being marked. Main thread
/// only.
class SceneCreationFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workspace for the session's seek bar")
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY changed)
    /// The tag board of the tags shown (see `sections`), keyed by category.
    Q_PROPERTY(zavro::KeyedRowsModel *sections READ sectionRows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/keyed_rows_model.h")
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY changed)
    /// The tagging focus the dialog's focus sheet changes.
    Q_PROPERTY(zavro::TaggingFocusChips *focus READ focus CONSTANT)
    Q_MOC_INCLUDE("app/features/session/view/tagging_focus_chips.h")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(double durationSeconds READ durationSeconds WRITE setDurationSeconds NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    /// -1, 0 or 1: the sign of the chosen length.
    Q_PROPERTY(int durationSign READ durationSign NOTIFY changed)
    /// Events (the event buttons) or Tags (the scene form).
    Q_PROPERTY(zavro::SceneCreationFlow::Mode mode READ mode NOTIFY changed)
    /// Both modes have something to show, so the user chooses.
    Q_PROPERTY(bool switcherShown READ switcherShown NOTIFY changed)
    /// One row per event button, in the manifest's order: label in the view's language and key;
    /// a button is known by its place.
    Q_PROPERTY(zavro::NamedRowsModel *eventButtons READ eventButtons CONSTANT)
public:
    enum class Mode { Events, Tags };
    Q_ENUM(Mode)

    static constexpr double longest = 30;
    static constexpr double step = 5;

    explicit SceneCreationFlow(SceneCreationFlowServices services, QObject *parent = nullptr);
    ~SceneCreationFlow() override;

    bool dialogOpen() const { return m_open; }
    /// The board's sections (see `tagSelectionSections`).
    QVariantList sections() const;
    KeyedRowsModel *sectionRows() const { return m_sections.get(); }
    bool hasTags() const { return !shownTags().empty(); }
    TaggingFocusChips *focus() const { return m_focusChips.get(); }
    QString name() const { return m_name; }
    void setName(const QString &name);
    double durationSeconds() const { return m_seconds; }
    /// Snapped to the slider's 5 s steps within -30 to +30.
    void setDurationSeconds(double seconds);
    QString durationText() const { return sceneDurationText(m_seconds); }
    int durationSign() const { return m_seconds > 0 ? 1 : (m_seconds < 0 ? -1 : 0); }
    Mode mode() const;
    bool switcherShown() const { return !m_eventControls.empty() && hasTags(); }
    /// Filled anew whenever the flow changes.
    NamedRowsModel *eventButtons() const { return m_eventButtons.get(); }

    /// The seek bar's button: checks that a video is selected, pauses it and opens the dialog.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleTag(const QString &tagUuid);
    Q_INVOKABLE void toggleCategory(const QString &categoryUuid);
    /// "Create scene with range": a scene of the chosen length.
    Q_INVOKABLE void create();
    /// "Select range visually": the other end is marked on the seek bar.
    Q_INVOKABLE void selectVisually();
    /// Closed by its close button, a tap outside or Escape: nothing is made.
    Q_INVOKABLE void dismiss();
    /// The switcher's other segment; the choice lasts as long as the dialog.
    Q_INVOKABLE void chooseMode(zavro::SceneCreationFlow::Mode mode);
    /// An event button: records its event at the current point.
    Q_INVOKABLE void emitEvent(int index);

    /// The flow of the last dialog has finished acting on its result.
    bool idle() const { return !m_open && !m_acting; }
    /// Drops an open dialog without acting; a flow in flight stops at its next step.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    QVariantList eventButtonRows() const;
    QCoro::Task<> open();
    QCoro::Task<> finish(std::optional<SceneCreationDialogResult> result);
    std::vector<Tag> shownTags() const;
    std::vector<Tag> shownSelection() const;
    SceneCreationDialogResult result(bool withDuration) const;
    QCoro::Task<> recordEvent(std::string eventType, std::optional<JsonValue> metadata, Media media,
                              std::chrono::microseconds point);

    SceneCreationFlowServices m_services;
    bool m_disposed = false;
    bool m_open = false;
    bool m_acting = false;
    bool m_wasPlaying = false;
    std::chrono::microseconds m_point{0};
    std::optional<Media> m_media;
    std::vector<Tag> m_dialogTags;
    std::vector<Tag> m_selected;
    QString m_name;
    double m_seconds = 10;
    /// The event buttons of the manifest the dialog opened with.
    std::vector<JsonValue> m_eventControls;
    /// The switcher's choice; none until the user chooses.
    std::optional<Mode> m_chosenMode;
    ViewLocalizations m_l10n;
    std::unique_ptr<TaggingFocusChips> m_focusChips;
    std::unique_ptr<KeyedRowsModel> m_sections;
    std::unique_ptr<NamedRowsModel> m_eventButtons =
        std::make_unique<NamedRowsModel>(QByteArrayList{"label", "key"});
    TaskSet m_tasks;
    ZavroLogger m_log{"SceneCreationFlow"};
};

} // namespace zavro
