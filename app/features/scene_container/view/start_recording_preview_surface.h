#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

class StartRecordingDialogController;
class ZavroVideoPlayerControllerImpl;
class ZavroVideoView;

/// The live picture of the camera the start recording dialog previews, filling the item. Lets
/// go of the player when the dialog closes. Main thread only.
class StartRecordingPreviewSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zavro::StartRecordingDialogController *controller READ controller WRITE setController
                   NOTIFY controllerChanged)
    Q_MOC_INCLUDE("app/features/scene_container/view/start_recording_dialog_controller.h")
public:
    explicit StartRecordingPreviewSurface(QQuickItem *parent = nullptr);
    ~StartRecordingPreviewSurface() override;

    StartRecordingDialogController *controller() const { return m_controller; }
    void setController(StartRecordingDialogController *controller);

Q_SIGNALS:
    void controllerChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void follow();

    QPointer<StartRecordingDialogController> m_controller;
    ZavroVideoView *m_view = nullptr;
    ZavroVideoPlayerControllerImpl *m_shown = nullptr;
};

} // namespace zavro
