#pragma once

#include "app/features/sport_engine/view/tracking/handball_clock_ticker.h"
#include "app/features/sport_engine/view/tracking/handball_cockpit_data.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "crdt/json/json_value.h"

#include "core/async/task_set.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class TimerSource;

/// One recent action as the cockpit's event log lists it.
struct HandballLogEntry
{
    std::string id;
    std::string eventType;
    /// The time of day, "HH:mm:ss".
    std::string timestamp;
    /// The slot the action is about ("shooter", else "player"); none without one.
    std::optional<std::string> subjectId;
    /// The running score after a goal, else empty.
    std::string score;

    bool operator==(const HandballLogEntry &) const = default;
};

/// The live tracking console of a handball match: the event log, the clock with score and
/// possession, and both teams' line-ups and benches with the players' counts, all read from the
/// session's manifest; every tap leaves as one match event through `record`, and what it does is
/// the sport definition's: the result comes back as the next manifest. Holds no match state but
/// the seconds its clock counts between two projections. Main thread only; owned by the live
/// tagging page's controller.
class HandballCockpitModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the live tagging page")
    Q_PROPERTY(int homeScore READ homeScore NOTIFY changed)
    Q_PROPERTY(int awayScore READ awayScore NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString segmentLabel READ segmentLabel NOTIFY changed)
    Q_PROPERTY(bool awayHasPossession READ awayHasPossession NOTIFY changed)
    /// Changes every second while the clock runs.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    /// One per column: "label", "header" (the home slot's number and name), "home" and "away"
    /// (a player or null: "slotId", "partyId", "position", "number", "name", "goals", "shots",
    /// "hapi", "stat").
    Q_PROPERTY(zavro::NamedRowsModel *columns READ columns NOTIFY changed)
    /// One cell per column: "key", "filled", "tappable", "number", "name" and "slot", what the
    /// substitution sheet is given: "slotId", "partyId", "position", "number", "name".
    Q_PROPERTY(zavro::NamedRowsModel *homeBench READ homeBench NOTIFY changed)
    Q_PROPERTY(zavro::NamedRowsModel *awayBench READ awayBench NOTIFY changed)
    /// The log rows, by the action's id: "timestamp", "name", "action", "score".
    Q_PROPERTY(zavro::NamedRowsModel *events READ events NOTIFY changed)
public:
    /// Records one match event; completes once it is written or has failed.
    using RecordEvent = std::function<QCoro::Task<>(std::string eventType, JsonValue metadata)>;

    HandballCockpitModel(RecordEvent record, std::shared_ptr<TimerSource> timers,
                         QObject *parent = nullptr);
    ~HandballCockpitModel() override;

    /// The newest manifest (none shows an empty cockpit) and the recent actions, newest first.
    void setInputs(std::optional<JsonValue> manifest, std::vector<HandballLogEntry> recent);
    const HandballCockpitData &data() const { return m_data; }
    /// Stops the clock and forgets the events still being written.
    void dispose();

    int homeScore() const;
    int awayScore() const;
    bool running() const;
    QString segmentLabel() const;
    bool awayHasPossession() const;
    QString clockText() const;
    NamedRowsModel *columns() const;
    NamedRowsModel *homeBench() const;
    NamedRowsModel *awayBench() const;
    NamedRowsModel *events() const;

    /// An outcome of the shot picker: "goal", "saved", "missed" or "post".
    Q_INVOKABLE void recordShot(const QString &partyId, const QString &slotId,
                                const QString &outcome);
    /// "TECH_ERROR" or "SUSPENSION_2MIN" for a player.
    Q_INVOKABLE void recordPlayerAction(const QString &eventType, const QString &partyId,
                                        const QString &slotId);
    /// The substitution sheet's confirm; both texts are trimmed.
    Q_INVOKABLE void substitute(const QString &partyId, const QString &slotId,
                                const QString &number, const QString &name);
    /// Starts a standing clock; stops a running one after recording the seconds counted here
    /// since the last projection, so that every device shows the time this panel showed.
    Q_INVOKABLE void toggleClock();
    Q_INVOKABLE void adjustClock(int deltaSeconds);
    Q_INVOKABLE void togglePossession();

    /// The event log's label of an event type; the type itself when it has none.
    QString eventLabel(const std::string &eventType) const;

Q_SIGNALS:
    void changed();
    void clockChanged();

private:
    void emitAction(std::string eventType, JsonValue metadata);
    static QCoro::Task<> stopClock(RecordEvent record, std::int64_t counted);
    std::string languageCode() const;
    void reparse();
    void parse();
    void refreshRows();
    /// Data parsed before the view was known may be in another language than the view's: the
    /// first read by the view parses again, silently, since every read checks.
    void followLanguage() const;

    RecordEvent m_record;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<HandballClockTicker> m_ticker;
    std::optional<JsonValue> m_manifest;
    std::vector<HandballLogEntry> m_recent;
    HandballCockpitData m_data;
    std::unique_ptr<NamedRowsModel> m_columns =
        std::make_unique<NamedRowsModel>(QByteArrayList{"label", "header", "home", "away"});
    std::unique_ptr<NamedRowsModel> m_homeBench = std::make_unique<NamedRowsModel>(
        QByteArrayList{"key", "filled", "tappable", "number", "name", "slot"});
    std::unique_ptr<NamedRowsModel> m_awayBench = std::make_unique<NamedRowsModel>(
        QByteArrayList{"key", "filled", "tappable", "number", "name", "slot"});
    std::unique_ptr<NamedRowsModel> m_events =
        std::make_unique<NamedRowsModel>(QByteArrayList{"timestamp", "name", "action", "score"});
    ViewLocalizations m_l10n;
    mutable std::string m_dataLanguage;
    bool m_disposed = false;
    TaskSet m_tasks;
};

} // namespace zavro
