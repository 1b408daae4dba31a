#pragma once

#include "panzoomer/view/owned_view_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class ZavroViewPortController;
class ViewParameter;

/// Shows a content view through a viewport controller's value: black bands of the value's
/// border above and below, between them the pan/zoom area ("panzoomer.pan_zoom_area", clipped)
/// with the content centred at the setup's content size and transformed about its centre. The
/// area zooms on every mouse-wheel step; while `panzoomEnabled`, drags, touch pinches and
/// trackpad pinches in its gesture detector ("panzoomer.gesture_detector") pan and zoom too.
/// Input the detector does not take passes on to the items behind the viewport. The viewport's
/// whole size (bands included) reaches the controller after the event that changed it, never in
/// the middle of a layout. Never disposes the controller. Main thread only.
///
/// In QML the controller is an `OwnedViewController` declared by the view that owns it, and the
/// viewport's one child item is its content:
///     ZavroViewPort { viewController: owned; panzoomEnabled: true; Item { ... } }
/// Points of the content map to and from the screen through the shown transformation
/// (`mapToItem`, `mapFromItem`).
class ZavroViewPort : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool panzoomEnabled READ panzoomEnabled WRITE setPanzoomEnabled NOTIFY
                   panzoomEnabledChanged)
    /// The controller a QML view owns; none shows nothing moved. Let go of when it goes.
    Q_PROPERTY(zavro::OwnedViewController *viewController READ viewController WRITE
                   setViewController NOTIFY viewControllerChanged)
    Q_PROPERTY(QQuickItem *content READ content WRITE setContent NOTIFY contentChanged)
    Q_CLASSINFO("DefaultProperty", "content")
public:
    static constexpr const char *panZoomAreaKey = "panzoomer.pan_zoom_area";
    static constexpr const char *gestureDetectorKey = "panzoomer.gesture_detector";

    explicit ZavroViewPort(QQuickItem *parent = nullptr);
    ~ZavroViewPort() override;

    /// The controller must outlive the view, or be replaced first; null shows nothing moved.
    void setController(ZavroViewPortController *controller);
    ZavroViewPortController *controller() const;
    /// The owned controller's `ViewController` becomes the controller; a later `setController`
    /// replaces it.
    void setViewController(OwnedViewController *owned);
    OwnedViewController *viewController() const;
    /// The content view, laid out at the setup's content size. The viewport takes it as a child
    /// item (and owns it when it has no other owner); a previous content is released.
    void setContent(QQuickItem *content);
    QQuickItem *content() const;

    bool panzoomEnabled() const;
    void setPanzoomEnabled(bool enabled);

Q_SIGNALS:
    void panzoomEnabledChanged();
    void viewControllerChanged();
    void contentChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void attach(ZavroViewPortController *controller);
    void show(const ViewParameter &value);
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace zavro
