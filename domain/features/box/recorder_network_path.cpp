#include "domain/features/box/recorder_network_path.h"

#include <QUrl>

namespace zavro {

std::string NoopRecorderNetworkPath::rebaseWs(const std::string &url) const
{
    return QUrl(QString::fromStdString(url)).host().toStdString();
}

} // namespace zavro
