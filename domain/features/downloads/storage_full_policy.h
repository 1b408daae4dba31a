#pragma once

namespace zavro {

/// What happens when the storage budget is full: ask the user, or evict the oldest downloads.
enum class StorageFullPolicy { AskUser, EvictOldest };

} // namespace zavro
