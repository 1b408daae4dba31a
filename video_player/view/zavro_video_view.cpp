/*
 * Draws the picture of whichever player is visible into a Qt Quick item. setController()
 * subscribes to the controller's streams; they lead to follow(), which swaps the output and asks
 * for a repaint, and to showVideo(), which handles visibility and the keep-awake hold. A new frame
 * reaches updatePaintNode() through a queued update(), and that method has the output render into
 * m_frame and uploads the result as a texture.
 */
#include "video_player/view/zavro_video_view.h"

#include "core/stream/stream.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/video_player_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QSGSimpleTextureNode>

namespace zavro {

struct ZavroVideoView::Subscriptions
{
    Subscription visible;
    Subscription outputs;
    Subscription value;
};

ZavroVideoView::ZavroVideoView(QQuickItem *parent)
    : QQuickItem(parent), m_subscriptions(std::make_unique<Subscriptions>())
{
    setFlag(ItemHasContents, true);
}

ZavroVideoView::~ZavroVideoView()
{
    // The output is shared and may outlive the view, so its callback is cleared here.
    // setController(nullptr) then ends the subscriptions and gives back the display hold, so the
    // KeepAwake must still exist.
    follow(nullptr);
    setController(nullptr);
}

void ZavroVideoView::setController(ZavroVideoPlayerControllerImpl *controller, KeepAwake *keepAwake)
{
    m_subscriptions->visible.cancel();
    m_subscriptions->outputs.cancel();
    m_subscriptions->value.cancel();
    // Must run before m_keepAwake is replaced, so a hold taken on the old KeepAwake is released on
    // that one.
    showVideo(false);
    m_keepAwake = keepAwake;
    if (!controller) {
        follow(nullptr);
        return;
    }
    // A value without a video shows nothing and takes no room, and lets the display sleep.
    m_subscriptions->value = controller->valueStream().listen(
        [this](const ZavroVideoPlayerValue &value) { showVideo(value.video.has_value()); });
    // Each visible player, and each renderer of it, gets the surface anew.
    m_subscriptions->visible = controller->visiblePlayerStream().listen(
        [this](const std::shared_ptr<StatefulPlayer> &player) {
            // Cancelled first so that a renderer of the previous player can't replace the new
            // one's.
            m_subscriptions->outputs.cancel();
            follow(player->controller());
            m_subscriptions->outputs = player->controllerStream().listen(
                [this](const std::shared_ptr<VideoOutput> &output) { follow(output); });
        },
        {}, [this] { follow(nullptr); });
}

void ZavroVideoView::showVideo(bool shown)
{
    setVisible(shown);
    // m_awake makes acquire and release alternate, however often the value stream repeats the same
    // state.
    if (shown == m_awake || !m_keepAwake)
        return;
    m_awake = shown;
    if (shown)
        m_keepAwake->acquire();
    else
        m_keepAwake->release();
}

void ZavroVideoView::follow(std::shared_ptr<VideoOutput> output)
{
    if (m_output == output)
        return;
    if (m_output)
        m_output->setFrameReadyCallback({});
    m_output = std::move(output);
    if (m_output) {
        QPointer<ZavroVideoView> self(this);
        // Called on an engine thread: only post.
        m_output->setFrameReadyCallback([self] {
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->update();
                },
                Qt::QueuedConnection);
        });
    }
    update();
}

QSGNode *ZavroVideoView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = static_cast<QSGSimpleRectNode *>(old);
    if (!root) {
        root = new QSGSimpleRectNode(boundingRect(), Qt::black);
    }
    root->setRect(boundingRect());
    // The picture node is rebuilt on each pass, so an early return below leaves just the black
    // background.
    while (root->firstChild()) {
        auto *child = root->firstChild();
        root->removeChildNode(child);
        delete child;
    }
    const int w = int(width());
    const int h = int(height());
    if (!m_output || !m_output->isOpen() || w <= 0 || h <= 0 || !window())
        return root;
    // Letterboxed: the picture keeps its aspect ratio inside the item.
    QRectF target = boundingRect();
    if (const auto rect = m_output->rect(); rect && rect->isPositive()) {
        // The smaller ratio fits both sides: a 1920x1080 picture in an 800x600 item scales by
        // about 0.417 to 800x450, with 75 left above and below.
        const double scale = std::min(width() / rect->width, height() / rect->height);
        const QSizeF size(rect->width * scale, rect->height * scale);
        target =
            QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    const QSize pixels = target.size().toSize();
    if (pixels.isEmpty())
        return root;
    // The buffer is kept between frames and reallocated only when the target's pixel size changes.
    if (m_frame.size() != pixels)
        m_frame = QImage(pixels, QImage::Format_RGB32);
    if (!m_output->renderFrame(pixels.width(), pixels.height(), std::size_t(m_frame.bytesPerLine()),
                               m_frame.bits()))
        return root;
    auto *texture = new QSGSimpleTextureNode;
    // Deleting this node on the next pass then frees its texture too.
    texture->setOwnsTexture(true);
    texture->setFiltering(QSGTexture::Linear);
    texture->setTexture(window()->createTextureFromImage(m_frame));
    texture->setRect(target);
    root->appendChildNode(texture);
    return root;
}

} // namespace zavro

#include "moc_zavro_video_view.cpp"
