#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

class BoxPageController;
class ZavroVideoPlayerControllerImpl;
class ZavroVideoView;
class ZavroViewPort;

/// The box page's video: the page's current player inside its pan/zoom viewport, filling the
/// item, and the next player as soon as the page replaces it. Main thread only.
class BoxVideoSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zavro::BoxPageController *controller READ controller WRITE setController NOTIFY
                   controllerChanged)
    Q_MOC_INCLUDE("app/features/box/box_page_controller.h")
public:
    explicit BoxVideoSurface(QQuickItem *parent = nullptr);
    ~BoxVideoSurface() override;

    BoxPageController *controller() const { return m_controller; }
    void setController(BoxPageController *controller);

Q_SIGNALS:
    void controllerChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void follow();

    QPointer<BoxPageController> m_controller;
    ZavroViewPort *m_viewport = nullptr;
    ZavroVideoView *m_view = nullptr;
    ZavroVideoPlayerControllerImpl *m_shown = nullptr;
};

} // namespace zavro
