#pragma once

#include "app/features/sport_engine/controller/operator_action_recorder.h"
#include "app/features/sport_engine/model/athlete_candidate_source.h"
#include "app/features/sport_engine/model/operator_control_form.h"
#include "app/shared/l10n/view_localizations.h"

#include "crdt/json/json_value.h"
#include "domain/models/scene/session_event.h"

#include "core/async/task_set.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AthletePickerHost;
class NamedRowsModel;
class OperatorControlSheetModel;

/// The operator control bar of live tagging: one button per operator control of the session's
/// manifest. A tap records the match event at once when the control asks for nothing but an
/// optional player (then a notice confirms it and offers to add the player), and otherwise opens
/// the control's form sheet. Every tap gets its own container, so taps in fast succession record
/// one action each. Main thread only; owned by the live tagging page's controller, which hands it
/// the newest manifest and actions.
class OperatorControlBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the live tagging page")
    /// One row per button, in the manifest's order: "label" and "key" (the element key).
    Q_PROPERTY(zavro::NamedRowsModel *buttons READ buttons CONSTANT)
    /// A form sheet is open.
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    /// The sheet open last: it stays until it is gone, so that its view never reads null.
    Q_PROPERTY(zavro::OperatorControlSheetModel *sheet READ shownSheet NOTIFY sheetChanged)
    Q_PROPERTY(zavro::AthletePickerHost *picker READ picker CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
    Q_MOC_INCLUDE("app/features/sport_engine/view/widgets/operator_control_sheet_model.h")
    Q_MOC_INCLUDE("app/features/sport_engine/view/widgets/athlete_picker_host.h")
public:
    static constexpr const char *recordedNoticeId = "sport-engine-event-recorded";
    static constexpr auto noticeWithPlayerDuration = std::chrono::seconds{6};

    struct Inputs
    {
        /// The session's UI manifest; none shows no buttons.
        std::optional<JsonValue> manifest;
        std::string sessionId;
        /// Whose name new actions are recorded under.
        std::string ownerId;
        /// The session's team, whose roster the athlete pickers offer.
        std::string entityId;
        /// The session's actions, for the line-ups of the athlete pickers.
        std::vector<SessionAction> actions;
        std::vector<OperatorRecentAction> recentActions;
        bool operator==(const Inputs &) const = default;
    };

    explicit OperatorControlBarModel(OperatorControlServices services, QObject *parent = nullptr);
    ~OperatorControlBarModel() override;

    void setInputs(Inputs inputs);
    /// The controls that get a button: the objects of "operator_controls" with a text "id" and
    /// a text "kind", in order; nothing when it is no list.
    static std::vector<JsonValue> barControls(const JsonValue &manifest);

    NamedRowsModel *buttons() const;
    /// The open form sheet; null while none is open.
    OperatorControlSheetModel *sheet() const { return m_sheet; }
    bool sheetOpen() const { return m_sheet != nullptr; }
    OperatorControlSheetModel *shownSheet() const;
    AthletePickerHost *picker() const { return m_picker.get(); }

    /// A tap on the button at `index` of `buttons`.
    Q_INVOKABLE void tap(int index);
    /// Closes what is open; the recordings that run complete unseen.
    void dispose();

Q_SIGNALS:
    void sheetChanged();

private:
    QCoro::Task<> quickTap(JsonValue control);
    void announce(const JsonValue &control, const std::string &eventType,
                  const std::string &sessionActionId);
    void addAthlete(std::string eventType, std::string field, std::string partyId,
                    std::string sessionActionId);
    void openSheet(const JsonValue &control);
    void dropSheet(OperatorControlSheetModel *sheet);
    std::optional<JsonValue> theme() const;
    AthleteCandidateSource athleteSource() const;
    std::string languageCode() const;
    void refreshRows();
    /// Rows built before the view was known may be in another language than the view's.
    void followLanguage() const;

    OperatorActionRecorder m_recorder;
    Inputs m_inputs;
    std::vector<JsonValue> m_controls;
    std::unique_ptr<NamedRowsModel> m_rows;
    std::unique_ptr<AthletePickerHost> m_picker;
    OperatorControlSheetModel *m_sheet = nullptr;
    /// Held as a QObject: the sheet's type is only declared here.
    QPointer<QObject> m_shownSheet;
    /// The open sheet's container, a child of this model.
    OperatorControlCubit *m_sheetCubit = nullptr;
    ViewLocalizations m_l10n;
    mutable std::string m_rowsLanguage;
    bool m_disposed = false;
    TaskSet m_tasks;
};

} // namespace zavro
