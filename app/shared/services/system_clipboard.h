#pragma once

class QString;

namespace zavro {

/// Puts `text` on the system clipboard, replacing what it held. Under a plain QCoreApplication
/// (a headless run) there is no clipboard to reach, and nothing happens. Main thread only.
void copyToSystemClipboard(const QString &text);

} // namespace zavro
