#pragma once

#include "app/features/sport_engine/model/athlete_assignment.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "core/async/task_set.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <vector>

namespace zavro {

template <typename T> class SharedOutcome;

/// One opening of the athlete picker sheet: loads its candidates once, then ends with the player
/// the user tapped, with "no player", or with nothing when the sheet was dismissed. Destroying
/// it counts as a dismissal. Main thread only; made by `AthletePickerHost`.
class AthletePickerSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the athlete picker host")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// One row per candidate, in order: "athleteId", "label" and "current" (the athlete already
    /// set).
    Q_PROPERTY(zavro::NamedRowsModel *options READ options CONSTANT)
    /// The "No player" row: only when the action already has a player.
    Q_PROPERTY(bool clearOffered READ clearOffered CONSTANT)
public:
    explicit AthletePickerSheetModel(AthletePickerRequest request, QObject *parent = nullptr);
    ~AthletePickerSheetModel() override;

    QString title() const { return QString::fromStdString(m_request.title); }
    bool loading() const { return m_loading; }
    NamedRowsModel *options() const { return m_options.get(); }
    bool clearOffered() const { return m_request.currentAthleteId.has_value(); }
    const std::vector<AthleteCandidate> &candidates() const { return m_candidates; }

    /// The user's answer; none when dismissed.
    QCoro::Task<std::optional<AthletePickerResult>> result() const;

    /// A tap on a candidate's row; an id the sheet does not offer is ignored.
    Q_INVOKABLE void choose(const QString &athleteId);
    /// The "No player" row.
    Q_INVOKABLE void clear();
    /// The sheet went without an answer (a tap outside, Escape).
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    /// The answer is given: the sheet closes.
    void finished();

private:
    QCoro::Task<> load();
    void finish(std::optional<AthletePickerResult> answer);
    void refreshOptions();

    AthletePickerRequest m_request;
    bool m_loading = true;
    std::vector<AthleteCandidate> m_candidates;
    std::unique_ptr<NamedRowsModel> m_options =
        std::make_unique<NamedRowsModel>(QByteArrayList{"athleteId", "label", "current"});
    std::shared_ptr<SharedOutcome<std::optional<AthletePickerResult>>> m_outcome;
    TaskSet m_tasks;
};

} // namespace zavro
