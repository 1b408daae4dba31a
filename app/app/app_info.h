#pragma once

#include <QString>

namespace zavro {

/// The App library's name as the window shows it.
QString appDisplayName();

} // namespace zavro
