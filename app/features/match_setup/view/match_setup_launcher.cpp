/*
 * Presents the match set-up to QML as three row models and passes the user's edits on. Edits go to
 * the cubit this class owns; its `stateChanged` leads back to `refresh()`, which rebuilds the rows
 * and emits `changed`. A language change does the same, and the row getters rebuild on their own
 * when the language differs from that of the last build. `start()` runs as a task and emits
 * `started` only once the line-up is recorded.
 */
#include "app/features/match_setup/view/match_setup_launcher.h"

#include "app/features/match_setup/match_setup_cubit.h"
#include "app/features/sport_engine/controller/sport_engine_cubit.h"
#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace zavro {

namespace {

QString launcherText(const std::string &value)
{
    return QString::fromStdString(value);
}

// Only marked for translation here and looked up in `refresh()`. The context must be the same in
// both places, or the translation is not found.
const char *const benchText = QT_TRANSLATE_NOOP("zavro::MatchSetupLauncher", "Bench");

QString playerText(const EntityRosterSlot &player)
{
    // Trimming removes the space that a missing number leaves in front: "7" and "Player A" give "7
    // Player A", and without a number just "Player A".
    return (launcherText(player.number.value_or("")) + QLatin1Char(' ') + launcherText(player.name))
        .trimmed();
}

} // namespace

std::optional<MatchSetupSchema> matchSetupToShow(const SportEngineCubit *engine, bool startedHere)
{
    const auto *view = engine ? engine->view() : nullptr;
    // After a start made here the set-up stays away, even while the engine's status still reads
    // "scheduled".
    if (startedHere || !view || view->engineStatus != "scheduled" || !view->spec)
        return std::nullopt;
    auto schema = MatchSetupSchema::parse(view->spec->get());
    // `parse()` also gives an empty schema for a set-up it cannot use, so there is nothing to ask
    // for in that case either.
    if (schema.isEmpty())
        return std::nullopt;
    return schema;
}

MatchSetupLauncher::MatchSetupLauncher(Services services, MatchSetupSchema schema,
                                       std::string entityId, std::string sessionId,
                                       std::string ownerId, QObject *parent)
    : QObject(parent), m_create(std::move(services.create)),
      m_texts(std::make_unique<NamedRowsModel>(QByteArrayList{"label", "text", "key"})),
      m_starting(std::make_unique<NamedRowsModel>(QByteArrayList{"label", "player", "key"})),
      m_bench(std::make_unique<NamedRowsModel>(QByteArrayList{"label", "player", "key"})),
      m_l10n(*this, [this] { refresh(); })
{
    // Checked in debug builds only, while the next statement dereferences the pointer in every
    // build. The cubit keeps a reference to the use case, so `m_create` has to outlive it.
    Q_ASSERT(m_create);
    m_cubit = std::make_unique<MatchSetupCubit>(
        *m_create, std::move(entityId), std::move(services.roster), std::move(ownerId),
        std::move(schema), std::move(sessionId), std::move(services.clock));
    connect(m_cubit.get(), &MatchSetupCubit::stateChanged, this, &MatchSetupLauncher::refresh);
    // A state the cubit set during its own construction came before the connection, so the first
    // rows are built from whatever it holds now.
    refresh();
}

MatchSetupLauncher::~MatchSetupLauncher()
{
    close();
}

void MatchSetupLauncher::close()
{
    // The destructor calls this again after an owner has closed the launcher.
    m_tasks.close();
    if (m_cubit)
        m_cubit->close();
}

NamedRowsModel *MatchSetupLauncher::textFields() const
{
    followLanguage();
    return m_texts.get();
}

NamedRowsModel *MatchSetupLauncher::startingSlots() const
{
    followLanguage();
    return m_starting.get();
}

NamedRowsModel *MatchSetupLauncher::benchSlots() const
{
    followLanguage();
    return m_bench.get();
}

void MatchSetupLauncher::followLanguage() const
{
    // A getter can be read after the language has changed but before the listener has run;
    // comparing codes keeps it from returning rows in the former language. The cast is needed
    // because the getters are const while a rebuild changes members.
    if (languageCode() != m_rowsLanguage)
        const_cast<MatchSetupLauncher *>(this)->refresh();
}

bool MatchSetupLauncher::loadingRoster() const
{
    return m_cubit->state().loadingRoster;
}

bool MatchSetupLauncher::submitting() const
{
    return m_cubit->state().submitting;
}

bool MatchSetupLauncher::hasLineup() const
{
    return m_cubit->state().schema.lineupField() != nullptr;
}

bool MatchSetupLauncher::hasBench() const
{
    const auto *field = m_cubit->state().schema.lineupField();
    return field && field->bench;
}

std::string MatchSetupLauncher::partyId() const
{
    const auto *field = m_cubit->state().schema.lineupField();
    const auto party = field ? field->lineupPartyId() : std::nullopt;
    // A line-up field that names no party still gets slot ids, under "p1".
    // `MatchSetupCubit::start()` has no such fallback and returns false for it.
    return party.value_or("p1");
}

std::string MatchSetupLauncher::languageCode() const
{
    return m_l10n.get().languageCode();
}

void MatchSetupLauncher::refresh()
{
    const auto &state = m_cubit->state();
    const auto language = languageCode();
    // Noted before the models change, so a getter read during the updates or from `changed` finds
    // the codes equal and does not start another rebuild.
    m_rowsLanguage = language;
    QVariantList texts;
    for (const auto &field : state.schema.fields) {
        if (field.inputKind != "text")
            continue;
        const auto textOf = [&](const std::string &code) -> std::optional<std::string> {
            for (const auto &[lang, value] : field.label) {
                if (lang == code)
                    return value;
            }
            return std::nullopt;
        };
        // The label is taken in the UI language, else in English, else from the first one given; a
        // field without labels shows its key. With labels for "fr" and "de" in that order and an
        // Italian UI, the French one is shown.
        std::string label;
        if (auto own = textOf(language))
            label = *own;
        else if (auto english = textOf("en"))
            label = *english;
        else if (field.label.empty())
            label = field.key;
        else
            label = field.label.front().second;
        const auto value = state.textValues.find(field.key);
        texts.push_back(QVariantMap{
            {"id", launcherText(field.key)},
            {"label", launcherText(label)},
            {"text", value == state.textValues.end() ? QString() : launcherText(value->second)},
            {"key", QStringLiteral("match_setup.text.") + launcherText(field.key)},
        });
    }
    m_texts->setRows(texts);

    QVariantList starting;
    QVariantList bench;
    if (const auto *field = state.schema.lineupField()) {
        const auto party = partyId();
        // In the language of the field labels, whatever catalogue is installed.
        const auto benchLabel = m_l10n.get().translate("zavro::MatchSetupLauncher", benchText);
        const auto playerIn = [&](const std::string &slotId) -> const EntityRosterSlot * {
            const auto it = std::find_if(state.lineup.begin(), state.lineup.end(),
                                         [&](const auto &entry) { return entry.first == slotId; });
            return it == state.lineup.end() ? nullptr : &it->second;
        };
        const auto slotRow = [&](const std::string &slotId, const QString &label) {
            // A free slot still gives a row, with an empty player text, so that it can be picked.
            const auto *player = playerIn(slotId);
            return QVariantMap{{"id", launcherText(slotId)},
                               {"label", label},
                               {"player", player ? playerText(*player) : QString()},
                               {"key", launcherText(MatchSetupViewKeys::slot(slotId))}};
        };
        // The index tells slots apart, not the position text: two positions both called "Defender"
        // at 1 and 2 get the ids "p1:1" and "p1:2".
        for (std::size_t i = 0; i < field->positions.size(); ++i)
            starting.push_back(slotRow(lineupSlotId(party, i), launcherText(field->positions[i])));
        if (field->bench) {
            // The bench shows its players, then one free place while there is one.
            std::optional<std::string> firstFree;
            // There are as many bench places as starting positions. With four of them and players
            // in places 0 and 2, the rows are 0, 2 and then 1, the first free one; with all four
            // taken no free row follows.
            for (std::size_t i = 0; i < field->positions.size(); ++i) {
                const auto id = benchSlotId(party, i);
                if (playerIn(id))
                    bench.push_back(slotRow(id, benchLabel));
                else if (!firstFree)
                    firstFree = id;
            }
            if (firstFree)
                bench.push_back(slotRow(*firstFree, benchLabel));
        }
    }
    m_starting->setRows(starting);
    m_bench->setRows(bench);
    // Emitted last, when all three models show the same state.
    Q_EMIT changed();
}

QVariantList MatchSetupLauncher::pickerRows(const QString &slotId) const
{
    const auto &state = m_cubit->state();
    const auto slot = slotId.toStdString();
    QVariantList rows;
    for (const auto &player : state.roster) {
        // A player who stands in another slot is listed but disabled, while the one in the slot
        // being picked stays enabled. If A stands in "p1:0", the picker for "p1:1" disables A and
        // the picker for "p1:0" does not.
        const auto placed =
            std::find_if(state.lineup.begin(), state.lineup.end(),
                         [&](const auto &entry) { return entry.second.id == player.id; });
        rows.push_back(QVariantMap{
            {"id", launcherText(player.id)},
            {"label", playerText(player)},
            {"enabled", placed == state.lineup.end() || placed->first == slot},
            {"key", QStringLiteral("match_setup.picker.") + launcherText(player.id)},
        });
    }
    return rows;
}

void MatchSetupLauncher::setText(const QString &fieldKey, const QString &value)
{
    m_cubit->setText(fieldKey.toStdString(), value.toStdString());
}

void MatchSetupLauncher::assign(const QString &slotId, const QString &rosterSlotId)
{
    const auto &roster = m_cubit->state().roster;
    const auto id = rosterSlotId.toStdString();
    // Looked up in the roster as it is now, so an unknown id, or one given before the roster has
    // loaded, changes nothing.
    const auto it = std::find_if(roster.begin(), roster.end(),
                                 [&](const EntityRosterSlot &player) { return player.id == id; });
    if (it != roster.end())
        m_cubit->assign(slotId.toStdString(), *it);
}

void MatchSetupLauncher::unassign(const QString &slotId)
{
    m_cubit->unassign(slotId.toStdString());
}

void MatchSetupLauncher::start()
{
    // Returns without the outcome, which arrives through `started` or a change of the cubit's
    // state.
    m_tasks.start(runStart());
}

QCoro::Task<> MatchSetupLauncher::runStart()
{
    QPointer self(this);
    auto starting = m_cubit->start();
    const bool recorded = co_await std::move(starting);
    // The launcher may be gone after the wait, hence the check of `self`. A false result emits
    // nothing here; a failed write shows only as `submitting` turning false.
    if (self && recorded)
        Q_EMIT self->started();
}

} // namespace zavro

#include "moc_match_setup_launcher.cpp"
