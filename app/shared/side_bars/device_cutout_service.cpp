/*
 * Keeps the cut-out side reported by the host and tells whether the window's right edge has a
 * cut-out. initialize asks over the method channel and emits sideChanged only for a new side;
 * hasRightCutout tries the display geometry first and falls back to that side.
 */
#include "app/shared/side_bars/device_cutout_service.h"

#include "app/shared/channels/method_channel.h"

namespace zavro {

DeviceCutoutService::DeviceCutoutService(MethodChannel *channel, QObject *parent)
    : QObject(parent), m_channel(channel)
{}

DeviceCutoutService::~DeviceCutoutService() = default;

void DeviceCutoutService::initialize()
{
    if (!m_channel || m_disposed)
        return;
    const auto reply = m_channel->invokeMethod("cutoutSide");
    if (reply.kind != MethodReply::Kind::Success) {
        m_log.debug("no cut-out side from the host");
        return;
    }
    const auto text = reply.result.toString();
    // Only a known word counts; anything else from the host is no cut-out.
    const CutoutSide side = text == QLatin1String("right")    ? CutoutSide::Right
                            : text == QLatin1String("left")   ? CutoutSide::Left
                            : text == QLatin1String("top")    ? CutoutSide::Top
                            : text == QLatin1String("bottom") ? CutoutSide::Bottom
                                                              : CutoutSide::None;
    if (side == m_side)
        return;
    // Stored before the signal, so a slot that calls side() reads the new value.
    m_side = side;
    Q_EMIT sideChanged();
}

void DeviceCutoutService::dispose()
{
    // Only stops later initialize calls; the side found so far stays readable.
    m_disposed = true;
}

bool hasRightCutout(double windowWidth, const std::vector<QRectF> &cutouts,
                    const DeviceCutoutService *service)
{
    // In a window 1000 wide the limit is 999.5: a cut-out ending at 999.6 counts, one ending at
    // 999.4 does not.
    for (const auto &cutout : cutouts)
        if (cutout.right() >= windowWidth - 0.5)
            return true;
    return service && service->side() == CutoutSide::Right;
}

} // namespace zavro

#include "moc_device_cutout_service.cpp"
