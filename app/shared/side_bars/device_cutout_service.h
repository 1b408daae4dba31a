#pragma once

#include "core/log/zavro_logger.h"

#include <QObject>
#include <QRectF>

#include <vector>

namespace zavro {

class MethodChannel;

enum class CutoutSide { None, Left, Top, Right, Bottom };

/// On which side of the window a camera cut-out of the display lies, so that layout keeps
/// clear of it; only a cut-out on the right counts. It asks the host once over
/// "zavro/device_cutouts"; a desktop host has no handler, which is the normal answer: no
/// cut-out. Main thread only; a process-lifetime service.
class DeviceCutoutService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *channelName = "zavro/device_cutouts";

    explicit DeviceCutoutService(MethodChannel *channel, QObject *parent = nullptr);
    ~DeviceCutoutService() override;

    /// Asks the host for the side; completes at once.
    void initialize();
    CutoutSide side() const { return m_side; }
    void dispose();

Q_SIGNALS:
    void sideChanged();

private:
    MethodChannel *m_channel;
    CutoutSide m_side = CutoutSide::None;
    bool m_disposed = false;
    ZavroLogger m_log{"DeviceCutoutService"};
};

/// Whether the window's right edge has a cut-out: a display cut-out whose right edge reaches the
/// window's width (less half a logical pixel), else the service's report.
bool hasRightCutout(double windowWidth, const std::vector<QRectF> &cutouts,
                    const DeviceCutoutService *service);

} // namespace zavro
