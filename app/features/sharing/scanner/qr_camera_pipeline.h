#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// One GStreamer pipeline of the QR scanner: the source (the first camera the device monitor
/// lists, or a source description), "videoconvert ! tee", one branch as GRAY8 for the decoder,
/// one as RGBx for the preview, each dropping the frames it cannot take at once. The callbacks
/// run on GStreamer's streaming threads with copies of the frames; they must only post them on.
class QrCameraPipeline
{
public:
    struct Callbacks
    {
        std::function<void(QByteArray grey, int width, int height, int stride)> grey;
        std::function<void(QImage rgb)> preview;
    };

    /// Plays the pipeline; none, with the reason, when there is no camera or it does not build.
    static std::unique_ptr<QrCameraPipeline> start(const std::optional<std::string> &description,
                                                   Callbacks callbacks, std::string &why);
    /// Stops and waits for the streaming threads: no callback runs afterwards.
    ~QrCameraPipeline();

private:
    struct Parts;
    explicit QrCameraPipeline(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

} // namespace zavro
