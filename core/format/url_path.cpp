/*
 * Splits the parsed path at "/" and skips empty parts, so "/a/b/" gives "b".
 */
#include "core/format/url_path.h"

#include <QString>
#include <QUrl>

namespace zavro {

std::string lastUrlPathSegment(const std::string &uri)
{
    const auto parts = QUrl(QString::fromStdString(uri)).path().split('/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? std::string{} : parts.last().toStdString();
}

} // namespace zavro
