/*
 * Guards the clipboard write by the type of the running application object, so a missing
 * application is a no-op too.
 */
#include "app/shared/services/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zavro {

void copyToSystemClipboard(const QString &text)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (auto *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
}

} // namespace zavro
