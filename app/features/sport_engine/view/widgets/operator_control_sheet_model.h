#pragma once

#include "app/features/sport_engine/controller/operator_control_cubit.h"
#include "app/features/sport_engine/model/athlete_candidate_source.h"
#include "app/features/sport_engine/model/operator_control_form.h"
#include "app/shared/l10n/view_localizations.h"

#include "crdt/json/json_value.h"

#include "core/async/task_set.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <vector>

namespace zavro {

class NamedRowsModel;

/// The form sheet of one operator control: one entry per field of its "input_schema", and a
/// submit that records the action (or annuls the chosen one) through the container it is given.
/// It follows the container: the buttons rest while a submission runs, a failure's message shows
/// above them, a success ends the sheet. No defaults are taken from the schema; a value is
/// written at each change of an entry. Main thread only; made and dropped by the control bar.
class OperatorControlSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the operator control bar")
    Q_PROPERTY(QString controlId READ controlId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool tombstone READ tombstone CONSTANT)
    /// One row per field, its "rowId" the field's key: "kind" (an `OperatorFieldKind`),
    /// "numeric", "label", "key" (the element key), "choices" (each "value" and "text"),
    /// "current" (the chosen index, -1 without) and "valueText" (a date-time's text).
    Q_PROPERTY(zavro::NamedRowsModel *fields READ fields CONSTANT)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY changed)
    /// The failure's message after a failed submission; empty otherwise.
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    struct Inputs
    {
        JsonValue control;
        /// The manifest's "theme" object, or none.
        std::optional<JsonValue> theme;
        std::vector<OperatorRecentAction> recentActions;
        /// Where its athlete fields find their players; none offers free text only.
        std::optional<AthleteCandidateSource> athletes;
    };

    OperatorControlSheetModel(Inputs inputs, OperatorControlCubit &cubit,
                              QObject *parent = nullptr);
    ~OperatorControlSheetModel() override;

    QString controlId() const { return QString::fromStdString(m_form.controlId); }
    QString title() const;
    bool tombstone() const { return m_form.isTombstone(); }
    NamedRowsModel *fields() const;
    bool submitting() const;
    bool submitEnabled() const;
    QString failureText() const;
    const OperatorFormValues &formValues() const { return m_values; }
    const OperatorControlForm &form() const { return m_form; }

    /// A change of a text entry; an "int" field stores the whole number, or no value.
    Q_INVOKABLE void setText(const QString &fieldKey, const QString &text);
    /// A choice of a drop-down, by the index in its row's "choices".
    Q_INVOKABLE void choose(const QString &fieldKey, int index);
    /// The day and time picked for a date-time field, local time.
    Q_INVOKABLE void pickDateTime(const QString &fieldKey, int year, int month, int day, int hour,
                                  int minute);
    /// Where a date-time field's pickers start and the range of days they offer: "year",
    /// "month", "day", "hour", "minute", and "first"/"last" as "yyyy-MM-dd".
    Q_INVOKABLE QVariantMap dateTimeStart(const QString &fieldKey) const;
    Q_INVOKABLE void submit();
    /// Cancel: the sheet goes without a submission; nothing while one runs.
    Q_INVOKABLE void cancel();
    /// The sheet was closed by the user; a submission that runs completes unseen.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    /// The sheet is done (submitted, cancelled or dismissed): its opener drops it.
    void finished();

private:
    QCoro::Task<> loadAthletes(AthleteCandidateSource source, std::string partyId);
    void setValue(const std::string &key, OperatorFormValue value);
    const OperatorFormValue *valueOf(const std::string &key) const;
    const OperatorFormField *field(const std::string &key) const;
    /// One choice of a drop-down: the value it stores (none: choosing it clears the field) and
    /// its text.
    struct Choice
    {
        std::optional<std::string> value;
        std::string text;
    };
    std::vector<Choice> choicesOf(const OperatorFormField &f) const;
    QString labelOf(const OperatorFormField &f) const;
    std::string languageCode() const;
    void refreshRows();
    /// Rows built before the view was known may be in another language than the view's.
    void followLanguage() const;
    void onCubit();
    void finish();

    Inputs m_inputs;
    OperatorControlForm m_form;
    OperatorControlCubit &m_cubit;
    OperatorFormValues m_values;
    std::vector<AthleteCandidate> m_athletes;
    std::unique_ptr<NamedRowsModel> m_rows;
    ViewLocalizations m_l10n;
    mutable std::string m_rowsLanguage;
    bool m_finished = false;
    TaskSet m_tasks;
};

} // namespace zavro
