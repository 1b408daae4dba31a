/*
 * Lays out a zoomable content item between two black bands and turns mouse, touch, trackpad and
 * wheel input into calls on a PanzoomController. Items nest as viewport, clipped area, gesture
 * detector, content box, content, with the transform on the box. The gesture controller is built
 * on the viewport controller, whose values come back through show(), which sets the geometry and
 * the matrix. Resizes travel the other way, as a queued size report. The area owns the gesture
 * controller and the detector only borrows it, so attach() swaps the two in a fixed order.
 */
#include "panzoomer/view/zavro_view_port.h"

#include "core/stream/stream.h"
#include "panzoomer/controller/zavro_view_port_controller.h"
#include "panzoomer/gestures/panzoom_controller.h"

#include <QMatrix4x4>
#include <QMetaObject>
#include <QNativeGestureEvent>
#include <QSGSimpleRectNode>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace zavro {

namespace {

// A wheel that reports no pixels moves in notches of 120 eighths of a degree; one notch counts
// as this many logical pixels of scroll.
constexpr double pixelsPerWheelNotch = 100;
constexpr double wheelNotch = 120;

ViewOffset offsetOf(QPointF point)
{
    return {point.x(), point.y()};
}

/// A black band; its height is the value's border.
class BorderBand : public QQuickItem
{
public:
    // Without this flag Qt Quick does not call updatePaintNode and the band stays invisible.
    explicit BorderBand(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        // Qt passes back the node returned last time, or null at first, so one node is reused and
        // only its rectangle follows the item's size.
        auto *node = static_cast<QSGSimpleRectNode *>(old);
        if (!node)
            node = new QSGSimpleRectNode(boundingRect(), Qt::black);
        node->setRect(boundingRect());
        return node;
    }
};

/// The value's matrix about the centre of the content box.
class ContentTransform : public QQuickTransform
{
public:
    using QQuickTransform::QQuickTransform;

    void setMatrix(const QMatrix4x4 &matrix)
    {
        // show() runs for every value and every resize; an unchanged matrix schedules no new
        // transform update.
        if (matrix == m_matrix)
            return;
        m_matrix = matrix;
        update();
    }
    void applyTo(QMatrix4x4 *matrix) const override { *matrix *= m_matrix; }

private:
    QMatrix4x4 m_matrix;
};

/// Reports a new size after the event that brought it has been handled, once per change.
class SizeObserver
{
public:
    SizeObserver(QObject *context, std::function<void(ViewSize)> report)
        : m_context(context), m_report(std::move(report))
    {}

    void observe(ViewSize size)
    {
        // Compared with the last size seen, not the last one reported: 100 to 120 and back to 100
        // before the event loop runs still gives one report, of 100.
        if (size == m_observed)
            return;
        m_observed = size;
        // While a report is queued, later sizes only overwrite m_observed, and the queued call
        // picks up the newest.
        if (std::exchange(m_pending, true))
            return;
        // Queued on the viewport as context, so a call still waiting when the viewport is
        // destroyed is dropped together with it.
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                // Cleared before reporting, so that a resize caused by the report itself can queue
                // the next one.
                m_pending = false;
                m_report(*m_observed);
            },
            Qt::QueuedConnection);
    }

private:
    QObject *m_context;
    std::function<void(ViewSize)> m_report;
    std::optional<ViewSize> m_observed;
    bool m_pending = false;
};

/// Pinches, drags and trackpad pinches, while enabled; everything else passes through.
class GestureDetector : public QQuickItem
{
public:
    GestureDetector(QQuickItem *parent, QQuickItem &viewport)
        : QQuickItem(parent), m_viewport(viewport)
    {
        setObjectName(QString::fromLatin1(ZavroViewPort::gestureDetectorKey));
        setEnabledGestures(true);
    }

    void setGestures(PanzoomController *gestures)
    {
        // Stops a running drag or touch gesture on the old controller before the pointer changes,
        // so its start gets its stop and m_pointers returns to 0.
        stop();
        m_gestures = gestures;
    }

    void setEnabledGestures(bool enabled)
    {
        m_enabled = enabled;
        // With no accepted buttons, presses go on to the items below instead of being taken here.
        setAcceptedMouseButtons(enabled ? Qt::LeftButton : Qt::NoButton);
        setAcceptTouchEvents(enabled);
        if (!enabled)
            stop();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_enabled || !m_gestures || event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        // A mouse drag is a one-pointer gesture with span 0, which move() turns into scale 1: it
        // pans and does not zoom.
        start(event->position(), 1, 0);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_pointers == 0)
            return event->ignore();
        move(event->position(), 0);
    }
    void mouseReleaseEvent(QMouseEvent *) override { stop(); }
    void mouseUngrabEvent() override { stop(); }

    // Reduces the fingers to a focal point, their average, and a span, their mean distance from
    // it. Fingers at x 100 and 300 give focal 200 and span 100; spread to 50 and 350 they keep the
    // focal, and span 150 makes the scale 1.5.
    void touchEvent(QTouchEvent *event) override
    {
        if (!m_enabled || !m_gestures)
            return event->ignore();
        QPointF sum;
        int down = 0;
        for (const auto &point : event->points()) {
            // The event that reports a lifted finger still lists it; counting it would distort the
            // focal point and the span.
            if (point.state() == QEventPoint::Released)
                continue;
            sum += point.position();
            ++down;
        }
        if (down == 0) {
            stop();
            return;
        }
        const QPointF focal = sum / down;
        double span = 0;
        for (const auto &point : event->points()) {
            if (point.state() != QEventPoint::Released)
                span += QLineF(focal, point.position()).length();
        }
        span /= down;
        // A finger more or less ends the gesture and starts the next from here.
        if (down != m_pointers) {
            // Carrying on instead would make the focal point jump: with fingers at x 100 and 300,
            // lifting the second moves it from 200 to 100, which would count as a pan of -100.
            stop();
            start(focal, down, span);
        } else {
            move(focal, span);
        }
        event->accept();
    }
    void touchUngrabEvent() override { stop(); }

    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::NativeGesture)
            return QQuickItem::event(event);
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (!m_enabled || !m_gestures) {
            event->ignore();
            return false;
        }
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: m_pinch = 1; break;
        case Qt::ZoomNativeGesture:
            // The start is sent with the first zoom step, not at the begin event, so a native
            // gesture that brings no zoom opens no panzoom.
            if (!m_pinchActive) {
                m_gestures->onPanzoomStarted();
                m_pinchActive = true;
            }
            // Each event carries only its own increment, while the controller gets the scale since
            // the start: two steps of 0.1 give 1.1, then 1.21.
            m_pinch *= 1 + gesture->value();
            m_gestures->onPanzoomUpdated({}, mapped(gesture->position()), m_pinch);
            break;
        case Qt::EndNativeGesture:
            // An end without a preceding zoom step sends no stop, as no start was sent.
            if (std::exchange(m_pinchActive, false))
                m_gestures->onPanzoomStopped();
            m_pinch = 1;
            break;
        default: return QQuickItem::event(event);
        }
        event->accept();
        return true;
    }

private:
    // The detector lies below the top band, so its coordinates differ from the viewport's: under a
    // band of 40, local (10, 10) is (10, 50) there.
    ViewOffset mapped(QPointF local) const { return offsetOf(mapToItem(&m_viewport, local)); }

    // Callers check m_gestures first. As setGestures() stops before it swaps, m_pointers above 0
    // implies a set pointer, which is why move() needs no check.
    void start(QPointF focal, int pointers, double span)
    {
        m_pointers = pointers;
        m_last = focal;
        m_initialSpan = span;
        m_gestures->onPanzoomStarted();
    }
    void move(QPointF focal, double span)
    {
        const QPointF delta = focal - m_last;
        m_last = focal;
        // The shift is measured from the last event, but the scale from the span at the start. A
        // zero span, as with one finger, gives 1 instead of a division by zero.
        const double scale = m_initialSpan > 0 && span > 0 ? span / m_initialSpan : 1.0;
        m_gestures->onPanzoomUpdated(offsetOf(delta), mapped(focal), scale);
    }
    void stop()
    {
        // Release, ungrab and disabling may all arrive for one gesture; zeroing the count first
        // lets only the first of them report the stop.
        if (std::exchange(m_pointers, 0) > 0 && m_gestures)
            m_gestures->onPanzoomStopped();
    }

    QQuickItem &m_viewport;
    // Borrowed from PanZoomArea, which deletes it when the viewport controller changes.
    PanzoomController *m_gestures = nullptr;
    bool m_enabled = true;
    int m_pointers = 0;
    QPointF m_last;
    double m_initialSpan = 0;
    double m_pinch = 1;
    bool m_pinchActive = false;
};

/// The clipped area between the bands; zooms on the mouse wheel whether gestures are on or not.
class PanZoomArea : public QQuickItem
{
public:
    PanZoomArea(QQuickItem *parent, QQuickItem &viewport) : QQuickItem(parent), m_viewport(viewport)
    {
        setObjectName(QString::fromLatin1(ZavroViewPort::panZoomAreaKey));
        setClip(true);
    }

    PanzoomController *gestures() const { return m_gestures.get(); }
    /// A new gesture controller for every new viewport controller.
    void setController(ZavroViewPortController *controller)
    {
        // Destroys the previous gesture controller, so the detector must have let go of it before
        // this call.
        m_gestures = controller ? std::make_unique<PanzoomController>(*controller) : nullptr;
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (!m_gestures)
            return event->ignore();
        // Wheel deltas are positive when turned away from the user, and the sign is flipped into a
        // scroll distance: one notch of 120 gives -100. Pixel deltas, where the device sends them,
        // are taken as they are.
        const double dy = !event->pixelDelta().isNull()
                              ? -event->pixelDelta().y()
                              : -event->angleDelta().y() * pixelsPerWheelNotch / wheelNotch;
        // A purely sideways scroll is left to the items behind.
        if (dy == 0)
            return event->ignore();
        m_gestures->onScrolled(offsetOf(mapToItem(&m_viewport, event->position())), dy);
        event->accept();
    }

private:
    QQuickItem &m_viewport;
    std::unique_ptr<PanzoomController> m_gestures;
};

} // namespace

// The item tree and the state of one viewport. The items are raw pointers because their Qt parents
// own them; members are initialised in declaration order, so each parent must stay declared before
// its child.
struct ZavroViewPort::Parts
{
    explicit Parts(ZavroViewPort &viewport)
        : top(new BorderBand(&viewport)), area(new PanZoomArea(&viewport, viewport)),
          detector(new GestureDetector(area, viewport)), box(new QQuickItem(detector)),
          transform(new ContentTransform(box)),
          sizes(&viewport,
                [&viewport](ViewSize size) {
                    // The controller is looked up when the report arrives, so the size goes to the
                    // one attached then; without one it is dropped, and attach() reports the size
                    // later.
                    if (auto *controller = viewport.controller())
                        controller->updateViewPort(size);
                }),
          bottom(new BorderBand(&viewport))
    {
        transform->appendToItem(box);
    }

    BorderBand *top;
    PanZoomArea *area;
    GestureDetector *detector;
    QQuickItem *box;
    ContentTransform *transform;
    SizeObserver sizes;
    BorderBand *bottom;
    // Clears itself when the content is deleted elsewhere, so show() finds null instead of a
    // dangling item.
    QPointer<QQuickItem> content;
    ZavroViewPortController *controller = nullptr;
    QPointer<OwnedViewController> owned;
    QMetaObject::Connection ownedGoes;
    Subscription values;
    bool panzoomEnabled = true;
};

ZavroViewPort::ZavroViewPort(QQuickItem *parent)
    : QQuickItem(parent), m_parts(std::make_unique<Parts>(*this))
{
    show(ViewParameter::initial());
}

ZavroViewPort::~ZavroViewPort()
{
    // Disconnected first, so an owner that goes later cannot call into this viewport. The owner is
    // cleared here without the change signal that setController() would emit.
    QObject::disconnect(m_parts->ownedGoes);
    m_parts->owned = nullptr;
    attach(nullptr);
}

void ZavroViewPort::setController(ZavroViewPortController *controller)
{
    if (m_parts->owned) {
        QObject::disconnect(m_parts->ownedGoes);
        m_parts->owned = nullptr;
        Q_EMIT viewControllerChanged();
    }
    attach(controller);
}

void ZavroViewPort::setViewController(OwnedViewController *owned)
{
    if (owned == m_parts->owned)
        return;
    // This also drops the previous owner and clears m_parts->owned, so the new one is stored only
    // afterwards. Swapping owners therefore emits viewControllerChanged twice, first with none
    // set; for null, setController() has already emitted it.
    setController(owned ? &owned->controller() : nullptr);
    if (!owned)
        return;
    m_parts->owned = owned;
    // The owner goes before its controller does: let go while the controller still lives.
    m_parts->ownedGoes =
        connect(owned, &OwnedViewController::disposing, this, [this] { setController(nullptr); });
    Q_EMIT viewControllerChanged();
}

OwnedViewController *ZavroViewPort::viewController() const
{
    return m_parts->owned;
}

void ZavroViewPort::attach(ZavroViewPortController *controller)
{
    if (controller == m_parts->controller)
        return;
    // The order matters: no value of the old controller may arrive any more, then the detector
    // ends its gesture while the old gesture controller still exists, and only then does the area
    // replace it and the detector borrow the new one.
    m_parts->values.cancel();
    m_parts->detector->setGestures(nullptr);
    m_parts->controller = controller;
    m_parts->area->setController(controller);
    m_parts->detector->setGestures(m_parts->area->gestures());
    if (!controller) {
        show(ViewParameter::initial());
        return;
    }
    m_parts->values =
        controller->values().listen([this](const ViewParameter &value) { show(value); });
    // Shows the current value at once rather than waiting for the next change.
    show(controller->value());
    // A viewport laid out before it had a controller reports its size now.
    if (width() > 0 || height() > 0)
        controller->updateViewPort({width(), height()});
}

ZavroViewPortController *ZavroViewPort::controller() const
{
    return m_parts->controller;
}

void ZavroViewPort::setContent(QQuickItem *content)
{
    if (content == m_parts->content)
        return;
    // The old content only leaves the scene; it is not deleted here.
    if (auto *previous = m_parts->content.data())
        previous->setParentItem(nullptr);
    m_parts->content = content;
    if (content) {
        // Ownership is taken only of an item that has no QObject parent; the visual parent is set
        // separately below.
        if (!content->parent())
            content->setParent(this);
        content->setParentItem(m_parts->box);
        content->setPosition({0, 0});
        content->setSize(m_parts->box->size());
    }
    Q_EMIT contentChanged();
}

QQuickItem *ZavroViewPort::content() const
{
    return m_parts->content;
}

bool ZavroViewPort::panzoomEnabled() const
{
    return m_parts->panzoomEnabled;
}

void ZavroViewPort::setPanzoomEnabled(bool enabled)
{
    if (enabled == m_parts->panzoomEnabled)
        return;
    m_parts->panzoomEnabled = enabled;
    m_parts->detector->setEnabledGestures(enabled);
    Q_EMIT panzoomEnabledChanged();
}

void ZavroViewPort::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Lays out at once with the value at hand, while the new size reaches the controller after
    // this event; the value it then emits is shown in its turn.
    show(m_parts->controller ? m_parts->controller->value() : ViewParameter::initial());
    m_parts->sizes.observe({newGeometry.width(), newGeometry.height()});
}

void ZavroViewPort::show(const ViewParameter &value)
{
    const double w = width();
    const double h = height();
    // The border may stem from an earlier, taller viewport. Capped at half the height, the bands
    // cannot overlap: height 60 with border 50 gives two bands of 30 and an area of height 0.
    const double border = std::clamp(value.border(), 0.0, h / 2);
    m_parts->top->setPosition({0, 0});
    m_parts->top->setSize({w, border});
    m_parts->bottom->setPosition({0, h - border});
    m_parts->bottom->setSize({w, border});
    m_parts->top->setVisible(border > 0);
    m_parts->bottom->setVisible(border > 0);
    m_parts->area->setPosition({0, border});
    m_parts->area->setSize({w, std::max(0.0, h - 2 * border)});
    m_parts->detector->setSize(m_parts->area->size());

    const ViewSize content = value.viewSetup().content();
    auto *box = m_parts->box;
    box->setSize({content.width, content.height});
    // The box keeps the unscaled content size and goes negative when larger: content 800 wide in
    // 400 sits at -200. As the bands are equally high, its centre stays the viewport's centre
    // whatever the border is.
    box->setPosition({(m_parts->area->width() - content.width) / 2,
                      (m_parts->area->height() - content.height) / 2});
    if (auto *child = m_parts->content.data()) {
        child->setPosition({0, 0});
        child->setSize(box->size());
    }
    const auto &m = value.transform();
    float entries[16];
    std::transform(m.begin(), m.end(), entries, [](double entry) { return float(entry); });
    const QMatrix4x4 matrix(entries); // row-major, as the value keeps it
    // Applied to a point from right to left: the box's centre moves to the origin, the matrix
    // acts, and the centre moves back. For a 200 by 100 content at scale 2, (100, 50) stays put
    // and (0, 0) goes to (-100, -50).
    QMatrix4x4 aboutCentre;
    aboutCentre.translate(float(content.width / 2), float(content.height / 2));
    aboutCentre *= matrix;
    aboutCentre.translate(float(-content.width / 2), float(-content.height / 2));
    m_parts->transform->setMatrix(aboutCentre);
    m_parts->top->update();
    m_parts->bottom->update();
}

} // namespace zavro

#include "moc_zavro_view_port.cpp"
