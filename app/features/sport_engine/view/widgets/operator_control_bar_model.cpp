/*
 * Builds a button for each usable operator control of the manifest and turns a tap into a
 * recording or a form sheet. `setInputs` replaces the controls and their rows together, so a row's
 * index is also its index in `m_controls`. A quick tap goes through the recorder to `announce`,
 * whose notice can lead on to the athlete picker. Other controls get a sheet and a cubit of their
 * own, which `dropSheet` releases together. After `dispose`, inputs and taps have no effect.
 */
#include "app/features/sport_engine/view/widgets/operator_control_bar_model.h"

#include "app/features/sport_engine/model/athlete_assignment.h"
#include "app/features/sport_engine/model/binding_resolver.h"
#include "app/features/sport_engine/model/operator_control.h"
#include "app/features/sport_engine/view/widgets/athlete_picker_host.h"
#include "app/features/sport_engine/view/widgets/operator_control_sheet_model.h"
#include "app/shared/format/session_action_labels.h"
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_spec.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// Only marked for translation here; `announce` translates it and puts the described event in place
// of %1.
const char *const recordedText = QT_TRANSLATE_NOOP("zavro::OperatorControlBarModel", "%1 recorded");

/// Keeps the use case alive while the assignment waits for the user.
QCoro::Task<> assignHolding(AthletePicker picker, std::string languageCode,
                            AthleteCandidateSource source, AthleteAssignment assignment,
                            std::shared_ptr<SetSessionActionMetadataFieldUseCase> setField,
                            std::function<void(const Failure &)> showFailure)
{
    auto assigning = assignAthlete(std::move(picker), std::move(languageCode), std::move(source),
                                   std::move(assignment), *setField, std::move(showFailure));
    co_await std::move(assigning);
}

} // namespace

OperatorControlBarModel::OperatorControlBarModel(OperatorControlServices services, QObject *parent)
    : QObject(parent), m_recorder(std::move(services)),
      m_rows(std::make_unique<NamedRowsModel>(QByteArrayList{"label", "key"})),
      m_picker(std::make_unique<AthletePickerHost>()), m_l10n(*this, [this] { refreshRows(); })
{}

OperatorControlBarModel::~OperatorControlBarModel()
{
    dispose();
}

void OperatorControlBarModel::dispose()
{
    // The destructor calls this too, so a second call must do nothing. The flag is set before
    // anything closes, so that code run by the closing already finds the bar disposed.
    if (m_disposed)
        return;
    m_disposed = true;
    m_tasks.close();
    m_picker->closeCurrent();
    if (m_sheet)
        dropSheet(m_sheet);
}

NamedRowsModel *OperatorControlBarModel::buttons() const
{
    followLanguage();
    return m_rows.get();
}

void OperatorControlBarModel::followLanguage() const
{
    // The rows remember the language they were built in. Reading them compares it with the view's
    // and rebuilds them in place, so the row model handed out stays the same object.
    if (languageCode() != m_rowsLanguage)
        const_cast<OperatorControlBarModel *>(this)->refreshRows();
}

OperatorControlSheetModel *OperatorControlBarModel::shownSheet() const
{
    return static_cast<OperatorControlSheetModel *>(m_shownSheet.data());
}

std::vector<JsonValue> OperatorControlBarModel::barControls(const JsonValue &manifest)
{
    std::vector<JsonValue> controls;
    const auto *list = bindingResolver.listOf(&manifest.get(), "operator_controls");
    if (!list)
        return controls;
    for (const auto &control : *list) {
        // Of the entries {"id": "a", "kind": "b"}, {"id": "c"} and 3, only the first gets a
        // button: the second lacks a kind and the third is no object.
        if (control.is_object() && bindingResolver.stringOf(&control, "id") &&
            bindingResolver.stringOf(&control, "kind"))
            controls.emplace_back(control);
    }
    return controls;
}

void OperatorControlBarModel::setInputs(Inputs inputs)
{
    // Equal inputs end here, so that handing over the same state again does not reset the rows.
    if (m_disposed || inputs == m_inputs)
        return;
    m_inputs = std::move(inputs);
    // The recorder learns the session before the new rows are set, so a tap on a new button
    // records into the session it belongs to.
    m_recorder.setSession(m_inputs.sessionId, m_inputs.ownerId);
    m_controls = m_inputs.manifest ? barControls(*m_inputs.manifest) : std::vector<JsonValue>{};
    refreshRows();
}

std::string OperatorControlBarModel::languageCode() const
{
    return m_l10n.get().languageCode();
}

void OperatorControlBarModel::refreshRows()
{
    QVariantList rows;
    const auto language = languageCode();
    m_rowsLanguage = language;
    // The row id joins place and control id: "goal" at places 0 and 2 gives "0:goal" and "2:goal".
    // A label that is missing, empty or cannot be resolved falls back to the control id.
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const auto &control = m_controls[i].get();
        const auto id = bindingResolver.stringOf(&control, "id").value_or("unknown");
        std::optional<std::string> label;
        if (const auto it = control.find("label"); it != control.end())
            label = resolveManifestLabel(language, *it);
        if (!label || label->empty())
            label = id;
        // Two controls may share an id; the row's own id keeps both.
        rows.push_back(QVariantMap{
            {"id", QStringLiteral("%1:%2").arg(i).arg(QString::fromStdString(id))},
            {"label", QString::fromStdString(*label)},
            {"key", QString::fromStdString(SportEngineViewKeys::operatorControlButton(id))},
        });
    }
    m_rows->setRows(rows);
}

std::optional<JsonValue> OperatorControlBarModel::theme() const
{
    if (!m_inputs.manifest)
        return std::nullopt;
    const auto *theme = bindingResolver.mapOf(&m_inputs.manifest->get(), "theme");
    return theme ? std::optional<JsonValue>(JsonValue{*theme}) : std::nullopt;
}

AthleteCandidateSource OperatorControlBarModel::athleteSource() const
{
    return AthleteCandidateSource::forSession(m_inputs.entityId, m_inputs.actions,
                                              m_recorder.services().roster);
}

void OperatorControlBarModel::tap(int index)
{
    // The index comes from the view. Its sign is checked before the cast, which would turn -1 into
    // a huge number.
    if (m_disposed || index < 0 || static_cast<std::size_t>(index) >= m_controls.size())
        return;
    const auto control = m_controls[static_cast<std::size_t>(index)];
    if (OperatorControl::isQuickTapControl(control.get()))
        m_tasks.start(quickTap(control));
    else
        openSheet(control);
}

// The control is taken by value, because `setInputs` may replace `m_controls` while the recording
// is awaited.
QCoro::Task<> OperatorControlBarModel::quickTap(JsonValue control)
{
    QPointer self(this);
    const auto eventType = bindingResolver.stringOf(&control.get(), "emits").value_or("");
    std::optional<JsonValue> fixed;
    if (const auto *metadata = bindingResolver.mapOf(&control.get(), "fixed_metadata"))
        fixed = JsonValue{*metadata};
    // The recording holds what it needs: it completes even when the bar is gone meanwhile, and
    // shows its failure in any case.
    auto recording = m_recorder.record(eventType, std::move(fixed), {});
    const auto outcome = co_await std::move(recording);
    const auto *submitted = std::get_if<OperatorControlSubmitted>(&outcome);
    // `self` is tested first, since the bar may be gone by now and `m_disposed` with it. An
    // outcome other than submitted, or one without an action id, leaves nothing to announce.
    if (!self || self->m_disposed || !submitted || !submitted->sessionActionId)
        co_return;
    self->announce(control, eventType, *submitted->sessionActionId);
}

void OperatorControlBarModel::announce(const JsonValue &control, const std::string &eventType,
                                       const std::string &sessionActionId)
{
    // Without a notice centre the recording stands and is just not announced.
    auto *notices = m_recorder.services().notices.data();
    if (!notices)
        return;
    const auto party = OperatorControl::controlPartyId(control.get());
    const auto field = OperatorControl::athleteFieldOf(control.get());
    // The labels get an object that holds nothing but the theme, under the same "theme" key as in
    // the manifest.
    Json themeOnly = Json::object();
    if (const auto own = theme())
        themeOnly["theme"] = own->get();
    const SessionActionLabels labels(m_l10n.get(), nullptr, &themeOnly);
    const auto description = QString::fromStdString(labels.describe(eventType, party));

    TransientNoticeOptions options;
    options.variant = AppNoticeVariant::Success;
    options.icon = AppNoticeIcon::CheckCircle;
    // Adding a player needs the control's party, its athlete field and the use case that writes
    // the field. If one is missing, the notice only confirms the recording, without a button and
    // with the default duration.
    if (party && field && m_recorder.services().setField) {
        options.duration = noticeWithPlayerDuration;
        options.actionLabel = addAthleteLabel(languageCode(), eventType);
        options.actionKey = std::string(SportEngineViewKeys::athleteAssignNoticeAction);
        // The notice can outlive the bar, so its action guards the pointer and carries copies of
        // all that names the recorded action.
        options.onAction = [self = QPointer(this), eventType, field = *field, party = *party,
                            sessionActionId] {
            if (self)
                self->addAthlete(eventType, field, party, sessionActionId);
        };
    }
    // In the language of the labels above, whatever catalogue is installed.
    const auto message = m_l10n.get().translate("zavro::OperatorControlBarModel", recordedText);
    notices->upsert(AppNoticeSpec::transient(
        recordedNoticeId, message.arg(description).toStdString(), std::move(options)));
}

void OperatorControlBarModel::addAthlete(std::string eventType, std::string field,
                                         std::string partyId, std::string sessionActionId)
{
    const auto &services = m_recorder.services();
    // Checked again here, because the notice's button can still be pressed after the bar was
    // disposed.
    if (m_disposed || !services.setField)
        return;
    AthleteAssignment assignment{std::move(eventType), std::move(field), std::move(partyId),
                                 std::move(sessionActionId), std::nullopt};
    m_tasks.start(assignHolding(m_picker->picker(), languageCode(), athleteSource(),
                                std::move(assignment), services.setField, services.showFailure));
}

void OperatorControlBarModel::openSheet(const JsonValue &control)
{
    // The open sheet goes first, even if no container can be made for the new one.
    if (m_sheet)
        dropSheet(m_sheet);
    auto cubit = m_recorder.newCubit();
    if (!cubit)
        return;
    // Ownership passes from the smart pointer to this model as parent. `dropSheet` normally
    // deletes the cubit before the parent would.
    cubit->setParent(this);
    m_sheetCubit = cubit.release();
    OperatorControlSheetModel::Inputs inputs{control, theme(), m_inputs.recentActions,
                                             athleteSource()};
    auto *sheet = new OperatorControlSheetModel(std::move(inputs), *m_sheetCubit, this);
    connect(sheet, &OperatorControlSheetModel::finished, this, [this, sheet] { dropSheet(sheet); });
    m_sheet = sheet;
    m_shownSheet = sheet;
    Q_EMIT sheetChanged();
}

void OperatorControlBarModel::dropSheet(OperatorControlSheetModel *sheet)
{
    // A sheet that was already replaced or dropped can still report `finished`. It must not take
    // the newer sheet and its container down.
    if (m_sheet != sheet)
        return;
    // Cleared before the signal, so that whoever reads `sheetOpen` in response gets false.
    // `m_shownSheet` still points to the old sheet until that is deleted.
    m_sheet = nullptr;
    Q_EMIT sheetChanged();
    // The view lets go of both on the next turn; a submission that runs writes its action and
    // its outcome is dropped with the closed container.
    sheet->deleteLater();
    if (m_sheetCubit) {
        // The cubit is closed at once but deleted later, and the member is emptied in the same
        // step so that it cannot be released twice.
        m_sheetCubit->close();
        std::exchange(m_sheetCubit, nullptr)->deleteLater();
    }
}

} // namespace zavro

#include "moc_operator_control_bar_model.cpp"
