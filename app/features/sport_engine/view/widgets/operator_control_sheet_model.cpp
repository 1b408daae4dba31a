/*
 * Presents one operator control as a form and submits what the user entered through a cubit. The
 * form made from the control fixes the fields, `m_values` holds the entries by field key, and
 * `refreshRows` joins both into the rows the view draws. Drawing and choosing both ask
 * `choicesOf`, so an index from the view is read against the same order. The cubit's state comes
 * back through `onCubit`: success finishes the sheet, while a failure leaves it open with its
 * text. Once finished, the sheet takes no more entries.
 */
#include "app/features/sport_engine/view/widgets/operator_control_sheet_model.h"

#include "app/features/sport_engine/model/binding_resolver.h"
#include "app/features/sport_engine/model/operator_control.h"
#include "app/features/sport_engine/view/sport_engine_kinds.h"
#include "app/shared/format/session_action_labels.h"
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>

#include <algorithm>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

QString sheetText(const std::string &value)
{
    return QString::fromStdString(value);
}

std::chrono::system_clock::time_point fromQt(const QDateTime &local)
{
    // The count is in UTC whatever zone the value is in, so the stored moment does not depend on
    // the local zone. `toLocal` brings the zone back for display.
    return std::chrono::system_clock::time_point{
        std::chrono::milliseconds{local.toMSecsSinceEpoch()}};
}

// These four are only marked for translation here; `labelOf` translates them when a field has no
// title of its own.
const char *const sheetPlayerText = QT_TRANSLATE_NOOP("zavro::OperatorControlSheetModel", "Player");
const char *const eventText = QT_TRANSLATE_NOOP("zavro::OperatorControlSheetModel", "Event");
const char *const teamText = QT_TRANSLATE_NOOP("zavro::OperatorControlSheetModel", "Team");
const char *const noteText = QT_TRANSLATE_NOOP("zavro::OperatorControlSheetModel", "Note");

QDateTime toLocal(std::chrono::system_clock::time_point time)
{
    // The cast drops whatever is finer than a millisecond, the unit Qt counts in.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace

OperatorControlSheetModel::OperatorControlSheetModel(Inputs inputs, OperatorControlCubit &cubit,
                                                     QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)),
      m_form(OperatorControlForm::of(m_inputs.control.get())), m_cubit(cubit),
      m_rows(std::make_unique<NamedRowsModel>(
          QByteArrayList{"kind", "numeric", "label", "key", "choices", "current", "valueText"})),
      m_l10n(*this, [this] {
          refreshRows();
          Q_EMIT changed();
      })
{
    // The cubit belongs to the caller and is only referred to here, so it must stay alive as long
    // as the sheet asks for its state.
    connect(&m_cubit, &OperatorControlCubit::stateChanged, this,
            &OperatorControlSheetModel::onCubit);
    const bool hasAthleteField =
        std::any_of(m_form.fields.begin(), m_form.fields.end(),
                    [](const auto &f) { return f.entry == OperatorFieldEntry::Athlete; });
    // One load per sheet, shared by all its athlete fields; without a party there is none.
    const auto party = OperatorControl::controlPartyId(m_inputs.control.get());
    if (hasAthleteField && party && m_inputs.athletes)
        m_tasks.start(loadAthletes(*m_inputs.athletes, *party));
    // The rows are built without waiting for the athletes; `loadAthletes` builds them again when
    // it has found some.
    refreshRows();
}

OperatorControlSheetModel::~OperatorControlSheetModel()
{
    m_tasks.close();
}

QCoro::Task<> OperatorControlSheetModel::loadAthletes(AthleteCandidateSource source,
                                                      std::string partyId)
{
    QPointer self(this);
    auto loading = source.candidatesFor(std::move(partyId));
    auto candidates = co_await std::move(loading);
    // `self` comes first, because the sheet may have been destroyed during the load. An empty list
    // changes nothing, so the athlete fields remain free text.
    if (!self || candidates.empty())
        co_return;
    m_athletes = std::move(candidates);
    refreshRows();
}

std::string OperatorControlSheetModel::languageCode() const
{
    return m_l10n.get().languageCode();
}

QString OperatorControlSheetModel::title() const
{
    // The label wins if it resolves to some text in the view's language. A control that is no
    // object, or whose label is missing or empty, shows its id instead.
    const auto &control = m_inputs.control.get();
    if (control.is_object()) {
        if (const auto it = control.find("label"); it != control.end()) {
            if (auto resolved = resolveManifestLabel(languageCode(), *it);
                resolved && !resolved->empty())
                return sheetText(*resolved);
        }
    }
    return sheetText(m_form.controlId);
}

NamedRowsModel *OperatorControlSheetModel::fields() const
{
    followLanguage();
    return m_rows.get();
}

void OperatorControlSheetModel::followLanguage() const
{
    // Rows in another language than the view's are rebuilt before they are handed out, so a const
    // getter can change their content.
    if (languageCode() != m_rowsLanguage)
        const_cast<OperatorControlSheetModel *>(this)->refreshRows();
}

bool OperatorControlSheetModel::submitting() const
{
    return std::holds_alternative<OperatorControlSubmitting>(m_cubit.state());
}

bool OperatorControlSheetModel::submitEnabled() const
{
    // A running submission disables the button, and as `submit` asks here too, it cannot start a
    // second one.
    return !submitting() && m_form.canSubmit(m_values);
}

QString OperatorControlSheetModel::failureText() const
{
    // Empty unless the last submission failed. The failure's own message is preferred to its
    // general description.
    const auto *failed = std::get_if<OperatorControlFailed>(&m_cubit.state());
    return failed ? sheetText(failed->failure.message().value_or(failed->failure.toString()))
                  : QString();
}

const OperatorFormField *OperatorControlSheetModel::field(const std::string &key) const
{
    // The result points into the form's list; null means that the form has no such field, which
    // the setters take as a reason to ignore the call.
    const auto it = std::find_if(m_form.fields.begin(), m_form.fields.end(),
                                 [&](const OperatorFormField &f) { return f.key == key; });
    return it == m_form.fields.end() ? nullptr : &*it;
}

const OperatorFormValue *OperatorControlSheetModel::valueOf(const std::string &key) const
{
    const auto it = std::find_if(m_values.begin(), m_values.end(),
                                 [&](const auto &entry) { return entry.first == key; });
    return it == m_values.end() ? nullptr : &it->second;
}

void OperatorControlSheetModel::setValue(const std::string &key, OperatorFormValue value)
{
    // An existing entry is replaced in place, so a key occurs at most once and keeps the position
    // of its first edit.
    const auto it = std::find_if(m_values.begin(), m_values.end(),
                                 [&](const auto &entry) { return entry.first == key; });
    if (it != m_values.end())
        it->second = std::move(value);
    else
        m_values.emplace_back(key, std::move(value));
}

QString OperatorControlSheetModel::labelOf(const OperatorFormField &f) const
{
    // In the language of the resolved titles, whatever catalogue is installed.
    const auto fieldText = [&](const char *source) {
        return m_l10n.get().translate("zavro::OperatorControlSheetModel", source);
    };
    // The first text that is not empty wins: the field's own title, the word for its kind of
    // entry, "Note" for the operator note, and last the key made readable. A required athlete
    // field without a title thus reads "Player *", in the view's language.
    QString label;
    if (f.title) {
        if (auto resolved = resolveManifestLabel(languageCode(), f.title->get());
            resolved && !resolved->empty())
            label = sheetText(*resolved);
    }
    if (label.isEmpty()) {
        switch (f.entry) {
        case OperatorFieldEntry::Athlete:
        case OperatorFieldEntry::RosterSlot: label = fieldText(sheetPlayerText); break;
        case OperatorFieldEntry::LastAction: label = fieldText(eventText); break;
        case OperatorFieldEntry::Party: label = fieldText(teamText); break;
        default: break;
        }
    }
    if (label.isEmpty() && f.key == OperatorControl::operatorNoteField)
        label = fieldText(noteText);
    if (label.isEmpty())
        label = sheetText(humanizeFieldKey(f.key));
    if (f.required)
        label += QStringLiteral(" *");
    return label;
}

std::vector<OperatorControlSheetModel::Choice>
OperatorControlSheetModel::choicesOf(const OperatorFormField &f) const
{
    // Each choice pairs the value to store with the text to show. Kinds of entry that offer no
    // list give an empty one.
    std::vector<Choice> choices;
    switch (f.entry) {
    case OperatorFieldEntry::Select:
        for (const auto &choice : f.choices)
            choices.push_back({choice, choice});
        break;
    case OperatorFieldEntry::Party: {
        // The parties come from the theme, so without a theme, or without a list in it, the field
        // has no choices.
        const auto *parties =
            m_inputs.theme ? bindingResolver.listOf(&m_inputs.theme->get(), "parties") : nullptr;
        if (!parties)
            break;
        // Every party is offered in the theme's order. One without an id still shows; choosing
        // it leaves the field without a value, which a required field does not accept.
        const auto textOf = [](const Json &party, const char *key) -> std::optional<std::string> {
            const auto it = party.find(key);
            return it == party.end() ? std::nullopt : formValueText(*it);
        };
        for (const auto &party : *parties) {
            if (!party.is_object())
                continue;
            auto id = textOf(party, "partyId");
            auto shown = textOf(party, "displayName");
            // A party without a display name shows its id: {"partyId": "home"} gives "home" as
            // both value and text. The copy has to be made before `id` is moved from below.
            if (!shown)
                shown = id;
            choices.push_back({std::move(id), shown.value_or("")});
        }
        break;
    }
    case OperatorFieldEntry::Athlete:
        for (const auto &candidate : m_athletes)
            choices.push_back({candidate.id, candidate.label()});
        break;
    case OperatorFieldEntry::LastAction: {
        // Only the theme of the manifest names the parties here.
        Json themeOnly = Json::object();
        if (m_inputs.theme)
            themeOnly["theme"] = m_inputs.theme->get();
        const SessionActionLabels labels(m_l10n.get(), nullptr, &themeOnly);
        // The action's id is stored, while the text adds the timestamp to the event, which helps
        // to tell actions of the same type apart.
        for (const auto &action : m_inputs.recentActions)
            choices.push_back(
                {action.id, labels.eventType(action.eventType) + " · " + action.timestamp});
        break;
    }
    default: break;
    }
    return choices;
}

void OperatorControlSheetModel::refreshRows()
{
    // Noted on each rebuild, so that `followLanguage` can tell when the rows are out of date.
    m_rowsLanguage = languageCode();
    QVariantList rows;
    for (const auto &f : m_form.fields) {
        auto kind = OperatorFieldKind::Line;
        bool numeric = false;
        switch (f.entry) {
        case OperatorFieldEntry::TextArea: kind = OperatorFieldKind::Multiline; break;
        case OperatorFieldEntry::Int: numeric = true; break;
        case OperatorFieldEntry::Select:
        case OperatorFieldEntry::Party:
        case OperatorFieldEntry::LastAction: kind = OperatorFieldKind::Choice; break;
        case OperatorFieldEntry::Athlete:
            // Free text until a list of players has arrived.
            if (!m_athletes.empty())
                kind = OperatorFieldKind::Choice;
            break;
        case OperatorFieldEntry::DateTime: kind = OperatorFieldKind::DateTime; break;
        default: break;
        }
        QVariantList choices;
        // Stays -1 when the field has no value or its value matches no option.
        int current = -1;
        const auto *value = valueOf(f.key);
        const auto *json = value ? std::get_if<JsonValue>(value) : nullptr;
        const auto options = choicesOf(f);
        for (std::size_t i = 0; i < options.size(); ++i) {
            const auto &option = options[i];
            choices.push_back(QVariantMap{
                {"value", option.value ? QVariant(sheetText(*option.value)) : QVariant()},
                {"text", sheetText(option.text)}});
            // Only a text value can match, and the first match counts. With the options "home" and
            // "away" and the value "away", `current` becomes 1. An option without a value is never
            // marked, even after it was chosen.
            if (json && option.value && json->get().is_string() &&
                json->get().get_ref<const std::string &>() == *option.value && current < 0)
                current = static_cast<int>(i);
        }
        QString valueText;
        // A date field holds a point in time and not JSON, so it takes no part in the matching
        // above and is shown through this text.
        if (const auto *at =
                value ? std::get_if<std::chrono::system_clock::time_point>(value) : nullptr)
            valueText = toLocal(*at).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        rows.push_back(QVariantMap{
            {"id", sheetText(f.key)},
            {"kind", static_cast<int>(kind)},
            {"numeric", numeric},
            {"label", labelOf(f)},
            {"key", sheetText(SportEngineViewKeys::operatorControlField(m_form.controlId, f.key))},
            {"choices", choices},
            {"current", current},
            {"valueText", valueText},
        });
    }
    m_rows->setRows(rows);
}

void OperatorControlSheetModel::setText(const QString &fieldKey, const QString &typed)
{
    const auto key = fieldKey.toStdString();
    const auto *f = field(key);
    if (!f || m_finished)
        return;
    // " 12 " is stored as the number 12. "12a", an empty text or a number too large for 64 bits
    // stores "no value", which also replaces a number entered earlier. Other fields keep the text
    // exactly as typed.
    if (f->entry == OperatorFieldEntry::Int) {
        bool ok = false;
        const auto number = typed.trimmed().toLongLong(&ok);
        setValue(key, ok ? OperatorFormValue(JsonValue{Json(number)})
                         : OperatorFormValue(std::monostate{}));
    } else {
        setValue(key, JsonValue{Json(typed.toStdString())});
    }
    // The rows are not rebuilt, as they do not carry the typed text. The signal is still needed
    // because the entry can change whether the form may be submitted.
    Q_EMIT changed();
}

void OperatorControlSheetModel::choose(const QString &fieldKey, int index)
{
    const auto key = fieldKey.toStdString();
    const auto *f = field(key);
    if (!f || m_finished)
        return;
    // The options are computed again and not read from the rows, so the index has to be checked
    // against the present list.
    const auto options = choicesOf(*f);
    if (index < 0 || static_cast<std::size_t>(index) >= options.size())
        return;
    const auto &chosen = options[static_cast<std::size_t>(index)].value;
    // An option without a value, such as a party without an id, empties the field.
    setValue(key, chosen ? OperatorFormValue(JsonValue{Json(*chosen)})
                         : OperatorFormValue(std::monostate{}));
    refreshRows();
    Q_EMIT changed();
}

void OperatorControlSheetModel::pickDateTime(const QString &fieldKey, int year, int month, int day,
                                             int hour, int minute)
{
    const auto key = fieldKey.toStdString();
    const auto *f = field(key);
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    // A date such as 31 February or a time such as 24:00 is not valid and leaves the earlier value
    // in place.
    if (!f || f->entry != OperatorFieldEntry::DateTime || !date.isValid() || !time.isValid() ||
        m_finished)
        return;
    // The parts are read as local time, with the seconds at zero.
    setValue(key, fromQt(QDateTime(date, time, Qt::LocalTime)));
    refreshRows();
    Q_EMIT changed();
}

QVariantMap OperatorControlSheetModel::dateTimeStart(const QString &fieldKey) const
{
    const auto today = QDate::currentDate();
    // The picker starts at the value already set, otherwise at the present moment. Its range runs
    // from 1 January of last year to 1 January of next year.
    QDateTime start = QDateTime::currentDateTime();
    if (const auto *value = valueOf(fieldKey.toStdString())) {
        if (const auto *at = std::get_if<std::chrono::system_clock::time_point>(value))
            start = toLocal(*at);
    }
    return {
        {"year", start.date().year()},
        {"month", start.date().month()},
        {"day", start.date().day()},
        {"hour", start.time().hour()},
        {"minute", start.time().minute()},
        {"first", QDate(today.year() - 1, 1, 1).toString(Qt::ISODate)},
        {"last", QDate(today.year() + 1, 1, 1).toString(Qt::ISODate)},
    };
}

void OperatorControlSheetModel::submit()
{
    if (m_finished || !submitEnabled())
        return;
    const auto &control = m_inputs.control.get();
    // A tombstone refers to an action already recorded, so it sends only that action's id and the
    // note. An entry that is not text counts as absent: the note then stays unset and the target
    // empty.
    if (m_form.isTombstone()) {
        std::string target;
        std::optional<std::string> note;
        if (const auto *value = valueOf(std::string(OperatorControl::targetSessionActionField))) {
            if (const auto *json = std::get_if<JsonValue>(value); json && json->get().is_string())
                target = json->get().get<std::string>();
        }
        if (const auto *value = valueOf(std::string(OperatorControl::operatorNoteField))) {
            if (const auto *json = std::get_if<JsonValue>(value); json && json->get().is_string())
                note = json->get().get<std::string>();
        }
        m_tasks.start(m_cubit.submitTombstone(std::move(note), std::move(target)));
        return;
    }
    const auto eventType = bindingResolver.stringOf(&control, "emits").value_or("");
    std::optional<JsonValue> fixed;
    if (const auto *metadata = bindingResolver.mapOf(&control, "fixed_metadata"))
        fixed = JsonValue{*metadata};
    // All entries go along under their field keys, next to the fixed metadata of the control if it
    // has any.
    m_tasks.start(m_cubit.submitEmitAction(eventType, std::move(fixed), m_values));
}

void OperatorControlSheetModel::cancel()
{
    // Cancelling does nothing while a submission runs, whereas `dismiss` ends the sheet even then.
    if (!submitting())
        finish();
}

void OperatorControlSheetModel::dismiss()
{
    finish();
}

void OperatorControlSheetModel::onCubit()
{
    // A submission can outlast a dismissed sheet, and its late states are ignored here.
    if (m_finished)
        return;
    Q_EMIT changed();
    // Only success closes the sheet. After a failure the entries are still in `m_values`, so the
    // user can submit again.
    if (std::holds_alternative<OperatorControlSubmitted>(m_cubit.state()))
        finish();
}

void OperatorControlSheetModel::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so that a call made in response to it returns above and `finished` is
    // emitted once. The receiver must not delete the sheet directly in its handler, since this
    // method is still running; the bar uses `deleteLater`.
    m_finished = true;
    Q_EMIT finished();
}

} // namespace zavro

#include "moc_operator_control_sheet_model.cpp"
