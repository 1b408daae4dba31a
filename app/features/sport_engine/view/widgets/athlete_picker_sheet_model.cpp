/*
 * Lists the candidates of one picker opening as rows and settles its answer once. The constructor
 * starts `load`, which fills the rows when the candidates arrive. `choose`, `clear` and `dismiss`
 * all end in `finish`, which completes the shared outcome that `result` waits on.
 */
#include "app/features/sport_engine/view/widgets/athlete_picker_sheet_model.h"

#include "core/async/shared_outcome.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace zavro {

AthletePickerSheetModel::AthletePickerSheetModel(AthletePickerRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request)),
      m_outcome(std::make_shared<SharedOutcome<std::optional<AthletePickerResult>>>())
{
    m_tasks.start(load());
}

AthletePickerSheetModel::~AthletePickerSheetModel()
{
    m_tasks.close();
    // Whoever waits for the answer is not left waiting.
    m_outcome->complete(std::nullopt);
}

QCoro::Task<> AthletePickerSheetModel::load()
{
    QPointer self(this);
    std::vector<AthleteCandidate> candidates;
    if (m_request.loadCandidates) {
        auto loading = m_request.loadCandidates();
        candidates = co_await std::move(loading);
    }
    // The sheet can be destroyed while the candidates load, so no member may be touched before
    // this check.
    if (!self)
        co_return;
    m_candidates = std::move(candidates);
    m_loading = false;
    refreshOptions();
    Q_EMIT changed();
}

void AthletePickerSheetModel::refreshOptions()
{
    QVariantList rows;
    for (const auto &candidate : m_candidates) {
        rows.push_back(QVariantMap{{"athleteId", QString::fromStdString(candidate.id)},
                                   {"label", QString::fromStdString(candidate.label())},
                                   {"current", candidate.id == m_request.currentAthleteId}});
    }
    // Candidates keep their places: two of one id would still be two rows.
    m_options->setRows(NamedRowsModel::numbered(rows));
}

QCoro::Task<std::optional<AthletePickerResult>> AthletePickerSheetModel::result() const
{
    return SharedOutcome<std::optional<AthletePickerResult>>::wait(m_outcome);
}

void AthletePickerSheetModel::choose(const QString &athleteId)
{
    // Until the candidates have loaded the list is empty, so every id is ignored.
    const auto id = athleteId.toStdString();
    const bool offered = std::any_of(m_candidates.begin(), m_candidates.end(),
                                     [&](const AthleteCandidate &c) { return c.id == id; });
    if (offered)
        finish(AthletePickerResult{id});
}

void AthletePickerSheetModel::clear()
{
    if (clearOffered())
        finish(AthletePickerResult{std::nullopt});
}

void AthletePickerSheetModel::dismiss()
{
    finish(std::nullopt);
}

void AthletePickerSheetModel::finish(std::optional<AthletePickerResult> answer)
{
    // The first answer wins: a dismissal after a tap neither changes the answer nor emits
    // `finished` again.
    if (m_outcome->isDone())
        return;
    m_outcome->complete(std::move(answer));
    Q_EMIT finished();
}

} // namespace zavro

#include "moc_athlete_picker_sheet_model.cpp"
