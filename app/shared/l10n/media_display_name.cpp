/*
 * Swaps the stored fallback name for a text translated at call time and passes any other name
 * through as UTF-8.
 */
#include "app/shared/l10n/media_display_name.h"

#include "domain/models/session/media.h"

#include <QCoreApplication>

namespace zavro {

QString mediaDisplayName(std::string_view storedName)
{
    if (storedName == fallbackMediaName)
        return QCoreApplication::translate("MediaDisplayName", "Recording");
    return QString::fromUtf8(storedName.data(), static_cast<qsizetype>(storedName.size()));
}

} // namespace zavro
