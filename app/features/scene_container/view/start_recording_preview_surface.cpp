/*
 * Keeps a child video view showing the dialog controller's preview player. Setting a controller
 * and its `changed` signal both lead to `follow()`, which hands the view a player only when it
 * differs from the one last shown.
 */
#include "app/features/scene_container/view/start_recording_preview_surface.h"

#include "app/features/scene_container/view/start_recording_dialog_controller.h"
#include "video_player/view/zavro_video_view.h"

namespace zavro {

StartRecordingPreviewSurface::StartRecordingPreviewSurface(QQuickItem *parent)
    : QQuickItem(parent), m_view(new ZavroVideoView(this))
{
    m_view->setObjectName(QStringLiteral("session.start_recording.preview"));
}

StartRecordingPreviewSurface::~StartRecordingPreviewSurface()
{
    // The child view outlives this body, as the base destructors delete it, so it drops the player
    // here.
    m_view->setController(nullptr);
}

void StartRecordingPreviewSurface::setController(StartRecordingDialogController *controller)
{
    if (controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &StartRecordingDialogController::changed, this,
                &StartRecordingPreviewSurface::follow);
        // `follow()` can't serve here: when `destroyed` fires, the controller's own part is
        // already gone, so its player can't be asked for.
        connect(m_controller, &QObject::destroyed, this, [this] {
            m_shown = nullptr;
            m_view->setController(nullptr);
        });
    }
    follow();
    Q_EMIT controllerChanged();
}

void StartRecordingPreviewSurface::follow()
{
    auto *player = m_controller ? m_controller->previewPlayer() : nullptr;
    // `changed` also reports selection and start progress, which must not reattach the same
    // player.
    if (player == m_shown)
        return;
    m_shown = player;
    m_view->setController(player);
}

void StartRecordingPreviewSurface::geometryChange(const QRectF &newGeometry,
                                                  const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_view->setSize(newGeometry.size());
}

} // namespace zavro

#include "moc_start_recording_preview_surface.cpp"
