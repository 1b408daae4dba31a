/*
 * Holds the last manifest and log entries, parses them into one data value and fills four row
 * models from it for QML. New inputs and language changes both go through reparse, which parses
 * first and signals afterwards, so that a view reading on the signal finds the new state. Taps go
 * the other way: they are checked, packed as JSON and handed to the record callback, while the
 * shown data stays as it is until the next setInputs. The ticker supplies only the seconds in
 * between, and dispose ends both directions.
 */
#include "app/features/sport_engine/view/tracking/handball_cockpit_model.h"

#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/app_localizations.h"

#include "core/async/timer_source.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QVariantMap>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QVariant playerMap(const std::optional<HandballPlayer> &player)
{
    // An invalid QVariant stands for an empty side of a column. The saves have no entry of their
    // own in the map below; a goalkeeper's reach the view through "stat".
    if (!player)
        return {};
    return QVariantMap{
        {"slotId", text(player->slotId)},
        {"partyId", text(player->partyId)},
        {"position", text(player->position)},
        {"number", text(player->number)},
        {"name", text(player->name)},
        {"goals", static_cast<qlonglong>(player->goals)},
        {"shots", static_cast<qlonglong>(player->shots)},
        {"hapi", static_cast<qlonglong>(player->hapi)},
        {"stat", text(handballStatText(*player))},
    };
}

/// A bench has one cell per column, identified by its column.
QVariantList benchCells(const std::vector<HandballPlayer> &bench, std::size_t columns)
{
    QVariantList cells;
    // The bench is fitted to the grid's width: with 7 columns and 5 bench slots the last two cells
    // are empty, and slots beyond the column count get no cell.
    for (std::size_t i = 0; i < columns; ++i) {
        const auto *slot = i < bench.size() ? &bench[i] : nullptr;
        // All empty cells share this suffix, so the key does not tell them apart; the numbering at
        // the end does.
        const auto suffix = slot ? slot->slotId : std::string("empty");
        const auto number = slot ? text(slot->number) : QString();
        const auto name = slot ? text(slot->name) : QString();
        // The two flags are independent: "filled" needs a number and "tappable" a slot id, so a
        // slot that has an id but no number yet can still be tapped.
        cells.push_back(QVariantMap{
            {"key", text(SportEngineViewKeys::handballSubButton(suffix))},
            {"filled", slot && !slot->number.empty()},
            {"tappable", slot && !slot->slotId.empty()},
            {"number", number},
            {"name", name},
            {"slot", QVariantMap{{"slotId", slot ? text(slot->slotId) : QString()},
                                 {"partyId", slot ? text(slot->partyId) : QString()},
                                 {"position", slot ? text(slot->position) : QString()},
                                 {"number", number},
                                 {"name", name}}},
        });
    }
    return NamedRowsModel::numbered(cells);
}

} // namespace

HandballCockpitModel::HandballCockpitModel(RecordEvent record, std::shared_ptr<TimerSource> timers,
                                           QObject *parent)
    : QObject(parent), m_record(std::move(record)),
      m_timers(timers ? std::move(timers) : qtTimerSource()), m_l10n(*this, [this] { reparse(); })
{
    // A counted second only announces the clock text and parses nothing. The timer source is
    // declared before the ticker, so it is destroyed after the timer made from it.
    m_ticker = std::make_unique<HandballClockTicker>(*m_timers, [this] { Q_EMIT clockChanged(); });
    // Gives the ticker a standing clock at 0 before the first manifest arrives.
    m_ticker->update(0, false);
}

HandballCockpitModel::~HandballCockpitModel()
{
    dispose();
}

void HandballCockpitModel::dispose()
{
    // The destructor calls this too, so a second call must do nothing. Once the flag is set, new
    // inputs, language changes and taps are ignored, while the getters go on returning the last
    // parsed data.
    if (m_disposed)
        return;
    m_disposed = true;
    m_ticker->stop();
    m_tasks.close();
}

std::string HandballCockpitModel::languageCode() const
{
    return m_l10n.get().languageCode();
}

void HandballCockpitModel::setInputs(std::optional<JsonValue> manifest,
                                     std::vector<HandballLogEntry> recent)
{
    // Equal inputs end here, so a repeated manifest neither rebuilds the rows nor sends signals to
    // the view.
    if (m_disposed || (manifest == m_manifest && recent == m_recent))
        return;
    m_manifest = std::move(manifest);
    m_recent = std::move(recent);
    reparse();
}

void HandballCockpitModel::reparse()
{
    if (m_disposed)
        return;
    parse();
    Q_EMIT changed();
    Q_EMIT clockChanged();
}

void HandballCockpitModel::parse()
{
    // The language is noted along with the data parsed in it, because followLanguage compares the
    // two. This method emits neither changed nor clockChanged, which lets a getter call it in the
    // middle of a read.
    m_dataLanguage = languageCode();
    m_data = m_manifest ? HandballCockpitData::parse(m_manifest->get(), m_dataLanguage)
                        : HandballCockpitData{};
    // An unchanged elapsed value keeps the count: with 100 projected and 7 counted, a manifest
    // that changes only the score and still says 100 leaves the clock at 107.
    m_ticker->update(m_data.elapsedSeconds, m_data.running);
    refreshRows();
}

void HandballCockpitModel::refreshRows()
{
    QVariantList columns;
    for (const auto &column : m_data.columns) {
        columns.push_back(QVariantMap{
            {"label", text(column.label)},
            {"header",
             column.home ? text(column.home->number + " " + column.home->name) : QString()},
            {"home", playerMap(column.home)},
            {"away", playerMap(column.away)},
        });
    }
    m_columns->setRows(NamedRowsModel::numbered(columns));
    // Both benches take their width from the line-up's columns, so every column has a cell under
    // it on either side.
    m_homeBench->setRows(benchCells(m_data.homeBench, m_data.columns.size()));
    m_awayBench->setRows(benchCells(m_data.awayBench, m_data.columns.size()));
    const auto names = m_data.eventLogNames();
    QVariantList events;
    for (const auto &entry : m_recent) {
        QString name;
        // An entry without a subject, or with one that is in no column, keeps its row and shows an
        // empty name.
        if (entry.subjectId) {
            if (const auto it = names.find(*entry.subjectId); it != names.end())
                name = text(it->second);
        }
        events.push_back(QVariantMap{{"id", text(entry.id)},
                                     {"timestamp", text(entry.timestamp)},
                                     {"name", name},
                                     {"action", eventLabel(entry.eventType)},
                                     {"score", text(entry.score)}});
    }
    m_events->setRows(events);
}

void HandballCockpitModel::followLanguage() const
{
    // After the parse the two languages are equal, so the following reads cost only this
    // comparison. The cast is needed because the getters are const while parsing replaces the data
    // and the rows inside the models.
    if (!m_disposed && languageCode() != m_dataLanguage)
        const_cast<HandballCockpitModel *>(this)->parse();
}

int HandballCockpitModel::homeScore() const
{
    followLanguage();
    return static_cast<int>(m_data.homeScore);
}

int HandballCockpitModel::awayScore() const
{
    followLanguage();
    return static_cast<int>(m_data.awayScore);
}

bool HandballCockpitModel::running() const
{
    followLanguage();
    return m_data.running;
}

bool HandballCockpitModel::awayHasPossession() const
{
    followLanguage();
    // Unset possession compares unequal to Away, so the view gets false both for home and for
    // none.
    return m_data.possession == HandballSide::Away;
}

QString HandballCockpitModel::segmentLabel() const
{
    followLanguage();
    return m_data.segmentLabel ? text(*m_data.segmentLabel) : QString();
}

QString HandballCockpitModel::clockText() const
{
    followLanguage();
    // While running, the counted seconds are added before formatting: 58 projected and 4 counted
    // make 62, shown as "01:02". A standing clock shows the text made at parse time.
    return m_data.running ? text(formatHandballClock(m_ticker->shownSeconds()))
                          : text(m_data.clockText);
}

NamedRowsModel *HandballCockpitModel::columns() const
{
    followLanguage();
    return m_columns.get();
}

NamedRowsModel *HandballCockpitModel::homeBench() const
{
    followLanguage();
    return m_homeBench.get();
}

NamedRowsModel *HandballCockpitModel::awayBench() const
{
    followLanguage();
    return m_awayBench.get();
}

QString HandballCockpitModel::eventLabel(const std::string &eventType) const
{
    struct Entry
    {
        const char *type;
        const char *label;
    };
    // The macro only marks the texts for extraction; the translation is looked up on each call, so
    // the labels follow the current language. The rows hold finished labels, which is why a
    // language change has to rebuild them.
    static constexpr Entry table[] = {
        {"SHOT", QT_TRANSLATE_NOOP("zavro::HandballCockpitModel", "Shot")},
        {"TECH_ERROR", QT_TRANSLATE_NOOP("zavro::HandballCockpitModel", "Tech. error")},
        {"SUSPENSION_2MIN", QT_TRANSLATE_NOOP("zavro::HandballCockpitModel", "2-min")},
        {"THROW_OFF", QT_TRANSLATE_NOOP("zavro::HandballCockpitModel", "Throw-off")},
        {"HALF_END", QT_TRANSLATE_NOOP("zavro::HandballCockpitModel", "Half-time")},
        {"GAME_END", QT_TRANSLATE_NOOP("zavro::HandballCockpitModel", "Game end")},
    };
    for (const auto &entry : table) {
        if (eventType == entry.type)
            return m_l10n.get().translate("zavro::HandballCockpitModel", entry.label);
    }
    return text(eventType);
}

NamedRowsModel *HandballCockpitModel::events() const
{
    followLanguage();
    return m_events.get();
}

void HandballCockpitModel::emitAction(std::string eventType, JsonValue metadata)
{
    // Calling an empty std::function would throw, so a model without a recorder drops its events
    // here.
    if (m_disposed || !m_record)
        return;
    // The returned task is kept in the set, so the caller does not wait for the write.
    m_tasks.start(m_record(std::move(eventType), std::move(metadata)));
}

void HandballCockpitModel::recordShot(const QString &partyId, const QString &slotId,
                                      const QString &outcome)
{
    static const QStringList outcomes = {QStringLiteral("goal"), QStringLiteral("saved"),
                                         QStringLiteral("missed"), QStringLiteral("post")};
    // Other outcomes are dropped without an event, so a new one in the picker has to be added to
    // this list as well.
    if (!outcomes.contains(outcome))
        return;
    Json metadata = Json::object();
    metadata["party_id"] = partyId.toStdString();
    // A shot names its player under "shooter", the other player actions under "player"; the log's
    // subject is taken from these two.
    metadata["shooter"] = slotId.toStdString();
    metadata["outcome"] = outcome.toStdString();
    emitAction("SHOT", JsonValue{std::move(metadata)});
}

void HandballCockpitModel::recordPlayerAction(const QString &eventType, const QString &partyId,
                                              const QString &slotId)
{
    // Only the two types whose metadata is just a party and a player pass; shots and substitutions
    // have their own methods.
    if (eventType != QLatin1String("TECH_ERROR") && eventType != QLatin1String("SUSPENSION_2MIN"))
        return;
    Json metadata = Json::object();
    metadata["party_id"] = partyId.toStdString();
    metadata["player"] = slotId.toStdString();
    emitAction(eventType.toStdString(), JsonValue{std::move(metadata)});
}

void HandballCockpitModel::substitute(const QString &partyId, const QString &slotId,
                                      const QString &number, const QString &name)
{
    Json metadata = Json::object();
    metadata["party_id"] = partyId.toStdString();
    metadata["slot_id"] = slotId.toStdString();
    // The ids go out as given and only the typed texts are trimmed. A text of nothing but spaces
    // becomes an empty string and is still sent.
    metadata["number"] = number.trimmed().toStdString();
    metadata["name"] = name.trimmed().toStdString();
    emitAction("SUBSTITUTION", JsonValue{std::move(metadata)});
}

void HandballCockpitModel::toggleClock()
{
    // Repeated from emitAction because stopping the clock calls the recorder directly.
    if (m_disposed || !m_record)
        return;
    if (!m_data.running) {
        emitAction("CLOCK_START", JsonValue{Json::object()});
        return;
    }
    // The count is read now and passed by value, since a new projection may reset it while the
    // coroutine waits.
    m_tasks.start(stopClock(m_record, m_ticker->ticks()));
}

// Static, with the recorder taken by value: the coroutine's frame owns all it uses and touches no
// member of the model after a suspension.
QCoro::Task<> HandballCockpitModel::stopClock(RecordEvent record, std::int64_t counted)
{
    // The engine only knows the projected time: the seconds this panel counted go first, then
    // the stop, one after the other so that the adjustment is projected before it.
    if (counted > 0) {
        // With 100 projected and 7 counted, this sends an adjustment of 7 and then the stop, so
        // the engine halts at the 107 the panel showed. With nothing counted the stop goes alone.
        Json delta = Json::object();
        delta["delta"] = counted;
        auto adjusting = record("CLOCK_ADJUST", JsonValue{std::move(delta)});
        co_await std::move(adjusting);
    }
    auto stopping = record("CLOCK_STOP", JsonValue{Json::object()});
    co_await std::move(stopping);
}

void HandballCockpitModel::adjustClock(int deltaSeconds)
{
    Json metadata = Json::object();
    // The change is relative and may be negative. The ticker is not touched; the clock moves when
    // a manifest brings a new elapsed value.
    metadata["delta"] = deltaSeconds;
    emitAction("CLOCK_ADJUST", JsonValue{std::move(metadata)});
}

void HandballCockpitModel::togglePossession()
{
    emitAction("TOGGLE_POSSESSION", JsonValue{Json::object()});
}

} // namespace zavro

#include "moc_handball_cockpit_model.cpp"
