#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>

namespace zavro {

/// Moves download folders of the older layout ("box_" + identifier) in `downloadsDir` to folders
/// named by the identifier alone, merging into a folder that already exists. A folder that fails
/// with a file-system error is logged and left for the next start; other errors propagate.
QCoro::Task<> migrateBoxPrefixedDownloadDirs(std::filesystem::path downloadsDir);

} // namespace zavro
