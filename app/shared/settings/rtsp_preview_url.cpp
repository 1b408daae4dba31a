/*
 * Checks a camera address through QUrl but returns the caller's own string, not a re-encoded form.
 */
#include "app/shared/settings/rtsp_preview_url.h"

#include <QUrl>

namespace zavro {

std::optional<std::string> validatedRtspCameraPreviewUrl(const std::string &url)
{
    // StrictMode rejects malformed input that the default tolerant mode would try to repair.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("rtsp") && scheme != QLatin1String("rtsps"))
        return std::nullopt;
    return url;
}

} // namespace zavro
