#pragma once

#include "core/stream/stream.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class RecordingDisruptionBanners;
class StartRecordingDialogController;
class ZavroBoxStateSource;

/// The row at the top of a session's media list through which a recording starts: the
/// disruption banners of the session's interrupted recordings while there are any, else the
/// "Start Recording" button, which looks ready only while the box is connected and records
/// nothing, and opens the start recording dialog whatever it looks like. Owned by the workspace
/// page. Main thread.
class RecordingControlsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page of a session")
    Q_PROPERTY(bool disrupted READ disrupted NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(zavro::RecordingDisruptionBanners *banners READ banners CONSTANT)
    /// The open dialog's controller; null while none is open.
    Q_PROPERTY(zavro::StartRecordingDialogController *dialog READ dialog NOTIFY dialogChanged)
    Q_MOC_INCLUDE("app/shared/views/recording/recording_disruption_banners.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/start_recording_dialog_controller.h")
public:
    using DialogFactory = std::function<std::unique_ptr<StartRecordingDialogController>()>;
    using BannersFactory = std::function<std::unique_ptr<RecordingDisruptionBanners>(
        std::function<QCoro::Task<bool>()> confirmStop)>;

    /// `banners` builds the session's banners with the stop confirmation this row asks for.
    RecordingControlsModel(std::shared_ptr<ZavroBoxStateSource> box, std::string sessionId,
                           DialogFactory dialog, const BannersFactory &banners,
                           QObject *parent = nullptr);
    ~RecordingControlsModel() override;

    bool disrupted() const { return m_disrupted; }
    bool ready() const { return m_ready; }
    RecordingDisruptionBanners *banners() const { return m_banners.get(); }
    StartRecordingDialogController *dialog() const { return m_dialog.get(); }

    /// The start button: opens the dialog (one at a time).
    Q_INVOKABLE void openDialog();
    /// The dialog went away: its controller closes and goes on the next turn of the loop.
    Q_INVOKABLE void dialogClosed();
    /// The answer to a banner's stop confirmation.
    Q_INVOKABLE void answerBannerStop(bool confirmed);
    void close();

Q_SIGNALS:
    void changed();
    void dialogChanged();
    /// A banner's stop wants the user's yes first.
    void bannerStopConfirmationRequested();
    void bannerStopAnswered(bool confirmed);

private:
    QCoro::Task<bool> confirmBannerStop();

    std::string m_sessionId;
    DialogFactory m_makeDialog;
    std::unique_ptr<RecordingDisruptionBanners> m_banners;
    std::unique_ptr<StartRecordingDialogController> m_dialog;
    bool m_disrupted = false;
    bool m_ready = false;
    bool m_closed = false;
    Subscription m_box;
};

} // namespace zavro
