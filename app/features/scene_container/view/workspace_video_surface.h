#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

class SceneContainerPageController;
class ZavroVideoPlayerControllerImpl;
class ZavroVideoView;

/// The picture of a workspace page's player for QML: the video view of the page's controller,
/// filling the item. Follows a replaced page and lets go of the controller before the page tears
/// down. Main thread only.
class WorkspaceVideoSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zavro::SceneContainerPageController *page READ page WRITE setPage NOTIFY pageChanged)
    Q_MOC_INCLUDE("app/features/scene_container/view/scene_container_page_controller.h")
public:
    explicit WorkspaceVideoSurface(QQuickItem *parent = nullptr);
    ~WorkspaceVideoSurface() override;

    SceneContainerPageController *page() const { return m_page; }
    void setPage(SceneContainerPageController *page);

Q_SIGNALS:
    void pageChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void follow();

    QPointer<SceneContainerPageController> m_page;
    ZavroVideoView *m_view = nullptr;
    ZavroVideoPlayerControllerImpl *m_shown = nullptr;
};

} // namespace zavro
