/*
 * Reduces box states to two flags for the view, and manages the recording dialog and the stop
 * confirmation of the banners. A banner's stop awaits confirmBannerStop, which signals the view
 * and resumes when answerBannerStop or close emits the answer. Closing is final and also runs from
 * the destructor.
 */
#include "app/features/scene_container/view/recording_controls_model.h"

#include "app/features/scene_container/view/start_recording_dialog_controller.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "domain/features/box/zavro_box_state.h"

#include <QCoro/QCoroSignal>

namespace zavro {

RecordingControlsModel::RecordingControlsModel(std::shared_ptr<ZavroBoxStateSource> box,
                                               std::string sessionId, DialogFactory dialog,
                                               const BannersFactory &banners, QObject *parent)
    : QObject(parent), m_sessionId(std::move(sessionId)), m_makeDialog(std::move(dialog))
{
    if (banners)
        m_banners = banners([this] { return confirmBannerStop(); });
    if (!box)
        return;
    // Only the two looks the row has change it, not every box state.
    m_box = box->watch().listen([this](const ZavroBoxState &state) {
        const bool disrupted = !state.disruptedCamerasOf(m_sessionId).empty();
        // Ready needs both a connected box and no recording intent, so a connected box that
        // already holds one is not ready.
        const bool ready = std::holds_alternative<BoxDiscoveryConnected>(state.discoveryStatus) &&
                           !state.holdsRecordingIntent();
        if (disrupted == m_disrupted && ready == m_ready)
            return;
        m_disrupted = disrupted;
        m_ready = ready;
        Q_EMIT changed();
    });
}

RecordingControlsModel::~RecordingControlsModel()
{
    close();
}

void RecordingControlsModel::close()
{
    if (m_closed)
        return;
    // Set first, so a confirmation asked for during the teardown is refused at once and a second
    // close returns early.
    m_closed = true;
    m_box.cancel();
    if (m_banners)
        m_banners->close();
    if (m_dialog)
        m_dialog->close();
    // A banner's stop waiting for its answer hears no.
    Q_EMIT bannerStopAnswered(false);
}

void RecordingControlsModel::openDialog()
{
    if (m_closed || m_dialog || !m_makeDialog)
        return;
    m_dialog = m_makeDialog();
    Q_EMIT dialogChanged();
}

void RecordingControlsModel::dialogClosed()
{
    if (!m_dialog)
        return;
    // Released first, so dialog() is already null when the view hears dialogChanged and lets go of
    // the controller. Deletion waits for the event loop, as callers further up the stack may still
    // be using it.
    auto *controller = m_dialog.release();
    controller->close();
    Q_EMIT dialogChanged();
    controller->deleteLater();
}

void RecordingControlsModel::answerBannerStop(bool confirmed)
{
    Q_EMIT bannerStopAnswered(confirmed);
}

QCoro::Task<bool> RecordingControlsModel::confirmBannerStop()
{
    if (m_closed)
        co_return false;
    QPointer self(this);
    // Set up before the request is signalled, so an answer given directly from a handler of that
    // signal is not missed.
    auto answer = qCoro(this, &RecordingControlsModel::bannerStopAnswered);
    Q_EMIT bannerStopConfirmationRequested();
    const auto confirmed = co_await std::move(answer);
    // The model may be destroyed during the wait; the QPointer is then null and the answer counts
    // as no.
    co_return self &&confirmed;
}

} // namespace zavro
