#pragma once

#include <QString>

namespace zavro {

/// The port a URL of `scheme` reaches when it names none: 443 for "https", 80 for "http" (either
/// in any case), -1 for every other scheme.
inline int defaultPortOf(const QString &scheme)
{
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return 443;
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return 80;
    return -1;
}

} // namespace zavro
