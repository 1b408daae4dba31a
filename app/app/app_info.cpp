/*
 * Keeps the display name a fixed literal, outside the translated texts.
 */
#include "app/app/app_info.h"

namespace zavro {

QString appDisplayName()
{
    return QStringLiteral("Zavro");
}

} // namespace zavro
