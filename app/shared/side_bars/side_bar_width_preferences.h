#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class KeyValueStore;

/// Side-bar widths kept across runs, one real number per menu item under
/// "SideBarWidth(<item id>)": the workspace hands `read` and `write` to its menu controller as
/// the initial-width and width-update callbacks. Without a store nothing is read or written.
/// Main thread only; owned by the page.
class SideBarWidthPreferences
{
public:
    explicit SideBarWidthPreferences(std::shared_ptr<KeyValueStore> store);

    static std::string keyOf(const std::string &itemId);

    /// The stored width; none when nothing, or no finite number, is stored.
    std::optional<double> read(const std::string &itemId) const;
    /// Stores the width in the background; a failed write is logged and the width lasts only
    /// as long as the page.
    void write(const std::string &itemId, double width);

private:
    std::shared_ptr<KeyValueStore> m_store;
    TaskSet m_tasks;
    ZavroLogger m_log{"SideBarWidthPreferences"};
};

} // namespace zavro
