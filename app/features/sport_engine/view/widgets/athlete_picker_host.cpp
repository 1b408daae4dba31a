/*
 * Shows one athlete picker sheet at a time and turns it into an answer that a caller can await.
 * The callable from `picker()` leads to `open`, which dismisses the sheet before it, publishes the
 * new one and suspends until that one is answered. `drop` then clears the sheet and schedules its
 * deletion.
 */
#include "app/features/sport_engine/view/widgets/athlete_picker_host.h"

#include "app/features/sport_engine/view/widgets/athlete_picker_sheet_model.h"

namespace zavro {

AthletePickerHost::AthletePickerHost(QObject *parent) : QObject(parent) {}

AthletePickerHost::~AthletePickerHost() = default;

AthletePickerSheetModel *AthletePickerHost::shown() const
{
    return static_cast<AthletePickerSheetModel *>(m_shown.data());
}

AthletePicker AthletePickerHost::picker()
{
    return [host = QPointer(this)](AthletePickerRequest request) {
        return open(host, std::move(request));
    };
}

void AthletePickerHost::closeCurrent()
{
    if (m_current)
        m_current->dismiss();
}

QCoro::Task<std::optional<AthletePickerResult>>
AthletePickerHost::open(QPointer<AthletePickerHost> host, AthletePickerRequest request)
{
    if (!host)
        co_return std::nullopt;
    host->closeCurrent();
    auto *sheet = new AthletePickerSheetModel(std::move(request), host.data());
    host->m_current = sheet;
    host->m_shown = sheet;
    Q_EMIT host->currentChanged();
    auto waiting = sheet->result();
    auto answer = co_await std::move(waiting);
    // A host that went took its sheet with it.
    if (host)
        host->drop(sheet);
    co_return answer;
}

void AthletePickerHost::drop(AthletePickerSheetModel *sheet)
{
    // By the time a replaced sheet is dropped, `m_current` may already be the newer one. Only the
    // sheet that is still current may clear it.
    if (m_current == sheet) {
        m_current = nullptr;
        Q_EMIT currentChanged();
    }
    // The view lets go of it when `current` changes; it goes on the next turn.
    sheet->deleteLater();
}

} // namespace zavro

#include "moc_athlete_picker_host.cpp"
