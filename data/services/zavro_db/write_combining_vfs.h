#pragma once

namespace zavro {

/// The name of a file layer over SQLite's default one, registered the first time it is asked
/// for (thread-safe), for the open of a database file.
///
/// A rollback journal records each page as three writes (page number, page, checksum), one after
/// the other; the layer gathers consecutive writes of a journal into one buffer and hands it on
/// as one write before anything that could look at the journal or depend on it: its sync, read,
/// truncate, size query, file control and close, and every write, truncate, sync, lock and
/// unlock of the database file it belongs to. So the database file is never written while part
/// of its journal is still held back, and every sync covers what was written before it, as it
/// does without the layer. The journal mode, the syncs and every file's bytes are as they are
/// without it; only the number of write calls changes. A write that fails while the buffer is
/// handed on fails the operation that handed it on.
/// Null when it could not be registered; the file then opens through the default layer.
const char *writeCombiningVfsName();

/// The same layer over the registered file layer `baseName` (null: SQLite's default), registered
/// under `name` the first time; a test puts a layer under it that sees what reaches the files.
/// Null when `baseName` is unknown or `name` is taken by another layer.
const char *registerWriteCombiningVfs(const char *name, const char *baseName);

} // namespace zavro
