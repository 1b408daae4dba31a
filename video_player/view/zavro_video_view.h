#pragma once

#include <QImage>
#include <QQuickItem>

#include <memory>

namespace zavro {

class KeepAwake;
class VideoOutput;
class ZavroVideoPlayerControllerImpl;

/// Shows the picture of a player controller's visible native player, letterboxed on black, and
/// follows every switch of the visible player and every new renderer. Frames come from the
/// engine's software render API into a scene-graph texture, so it draws on any scene-graph
/// backend. While the controller's value has no video the view is hidden: it shows nothing and
/// takes no room. Keeps the display awake while it shows a video. Never disposes the controller.
/// Main thread (the scene graph calls updatePaintNode with the main thread blocked).
class ZavroVideoView : public QQuickItem
{
    Q_OBJECT
public:
    explicit ZavroVideoView(QQuickItem *parent = nullptr);
    ~ZavroVideoView() override;

    /// The controller must outlive the view; null shows nothing.
    void setController(ZavroVideoPlayerControllerImpl *controller, KeepAwake *keepAwake = nullptr);
    /// The output shown now, for tests.
    VideoOutput *output() const { return m_output.get(); }

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;

private:
    void follow(std::shared_ptr<VideoOutput> output);
    /// Shows the view and holds the display awake while the value has a video.
    void showVideo(bool shown);
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
    std::shared_ptr<VideoOutput> m_output;
    KeepAwake *m_keepAwake = nullptr;
    bool m_awake = false;
    QImage m_frame;
};

} // namespace zavro
