/*
 * An SQLite VFS layer that gathers a rollback journal's consecutive small writes and hands them to
 * the underlying VFS as larger ones. `vfsOpen` wraps the real file in a `CombinedFile` and links a
 * journal with its database file. Through that link, a write, sync, truncate or lock change on the
 * database first pushes out the journal's gathered bytes, so the journal's content stays ahead of
 * the pages it protects. Whatever is not about gathering is forwarded to the base VFS.
 */
#include "data/services/zavro_db/write_combining_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace zavro {

namespace {

// A chunk of 200 remote changes journals about 800 KiB in 600 write calls; gathered 64 KiB at a
// time they are 13. The default layer writes at most 128 KiB - 1 bytes a call (it masks the
// length to 17 bits and reports a longer write as a full disk), so a gathered write stays under.
constexpr int combineLimit = 64 * 1024;

// Lives in memory that SQLite allocates, with the real file's object directly behind it. `buffer`
// holds the bytes for file positions `offset` up to `offset + used`, and `used` never exceeds
// `combineLimit`. The two link pointers are set together and must be cleared together.
struct CombinedFile
{
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file *real = nullptr;
    // A rollback journal gathers its writes; any other file passes them on at once.
    bool journal = false;
    // A journal's database file, and a database file's open journal (both through this layer).
    CombinedFile *database = nullptr;
    CombinedFile *openJournal = nullptr;
    // Allocated at the first gathered write, so files that are not journals never carry it.
    std::unique_ptr<char[]> buffer;
    int used = 0;
    sqlite3_int64 offset = 0;
};

sqlite3_vfs *baseOf(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// Valid because `base` is the first member, so both pointers have the same address.
CombinedFile *combined(sqlite3_file *file)
{
    return reinterpret_cast<CombinedFile *>(file);
}

// Hands the gathered writes on as one write. What was gathered is gone either way: a failed write
// fails the operation that asked for it, as the first of the writes would have.
int flush(CombinedFile &file)
{
    if (file.used == 0)
        return SQLITE_OK;
    // Emptied before the write, so neither the next operation nor the close repeats a failed one.
    const int amount = std::exchange(file.used, 0);
    return file.real->pMethods->xWrite(file.real, file.buffer.get(), amount, file.offset);
}

// A database file's operation waits for its journal's writes to reach the journal first.
int flushJournalOf(CombinedFile &file)
{
    return file.openJournal ? flush(*file.openJournal) : SQLITE_OK;
}

int flushFor(CombinedFile &file)
{
    return file.journal ? flush(file) : flushJournalOf(file);
}

// Flushes while the real file is still open, then clears the partner's pointer, which would
// otherwise dangle, whichever of the two closes first. The real file is closed even after a failed
// flush, and the flush error takes precedence. The destructor is called by hand because SQLite
// owns the memory.
int fileClose(sqlite3_file *f)
{
    auto &file = *combined(f);
    int rc = flushFor(file);
    if (file.journal && file.database)
        file.database->openJournal = nullptr;
    if (file.openJournal)
        file.openJournal->database = nullptr;
    const int closed = file.real->pMethods->xClose(file.real);
    file.~CombinedFile();
    return rc != SQLITE_OK ? rc : closed;
}

int fileRead(sqlite3_file *f, void *out, int amount, sqlite3_int64 offset)
{
    auto &file = *combined(f);
    // A rollback must see the gathered bytes. A database read needs no flush, since database
    // writes are never held back.
    if (file.journal)
        if (const int rc = flush(file); rc != SQLITE_OK)
            return rc;
    return file.real->pMethods->xRead(file.real, out, amount, offset);
}

int fileWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    auto &file = *combined(f);
    if (!file.journal) {
        // The journal's copy of a page must be handed on before the page is overwritten; if that
        // fails, the database is left untouched.
        if (const int rc = flushJournalOf(file); rc != SQLITE_OK)
            return rc;
        return file.real->pMethods->xWrite(file.real, data, amount, offset);
    }
    // Appends when the write continues the gathered bytes and still fits. With 1000 bytes gathered
    // from offset 512, a write at 1512 continues them and one at 0 does not. With 65,000 gathered,
    // 536 more bytes fit and 537 do not.
    if (file.used > 0 && offset == file.offset + file.used && amount <= combineLimit - file.used) {
        std::memcpy(file.buffer.get() + file.used, data, static_cast<std::size_t>(amount));
        file.used += amount;
        return SQLITE_OK;
    }
    // Anything but the next bytes of what is gathered (the header rewritten, a jump) goes after
    // it, in order.
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    // A write that would fill the buffer gains nothing from the copy. The flush above has already
    // kept it in order.
    if (amount >= combineLimit)
        return file.real->pMethods->xWrite(file.real, data, amount, offset);
    if (!file.buffer)
        file.buffer.reset(new (std::nothrow) char[combineLimit]);
    // Running out of memory costs the gathering, not the write: it goes straight through.
    if (!file.buffer)
        return file.real->pMethods->xWrite(file.real, data, amount, offset);
    std::memcpy(file.buffer.get(), data, static_cast<std::size_t>(amount));
    file.used = amount;
    file.offset = offset;
    return SQLITE_OK;
}

// Bytes gathered before the cut must land first; flushed later, they could extend the file again.
int fileTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    auto &file = *combined(f);
    if (const int rc = flushFor(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xTruncate(file.real, size);
}

// A sync covers what has reached the real file, so gathered bytes would otherwise be reported
// durable while still in memory. On a database file this hands on the journal's bytes but does not
// sync the journal.
int fileSync(sqlite3_file *f, int flags)
{
    auto &file = *combined(f);
    if (const int rc = flushFor(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xSync(file.real, flags);
}

int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    auto &file = *combined(f);
    // Without the flush the size would miss the gathered tail.
    if (file.journal)
        if (const int rc = flush(file); rc != SQLITE_OK)
            return rc;
    return file.real->pMethods->xFileSize(file.real, size);
}

// Another connection may look at the journal once locks change, so it must hold everything written
// so far. If the flush fails, the lock stays as it was.
int fileLock(sqlite3_file *f, int level)
{
    auto &file = *combined(f);
    if (const int rc = flushFor(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xLock(file.real, level);
}

int fileUnlock(sqlite3_file *f, int level)
{
    auto &file = *combined(f);
    if (const int rc = flushFor(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xUnlock(file.real, level);
}

// Asks about locks alone, so gathered bytes do not matter and nothing is flushed.
int fileCheckReservedLock(sqlite3_file *f, int *out)
{
    auto &file = *combined(f);
    return file.real->pMethods->xCheckReservedLock(file.real, out);
}

// Operations are passed on uninterpreted; a journal is flushed first in case one depends on the
// file's content.
int fileControl(sqlite3_file *f, int op, void *arg)
{
    auto &file = *combined(f);
    if (file.journal)
        if (const int rc = flush(file); rc != SQLITE_OK)
            return rc;
    return file.real->pMethods->xFileControl(file.real, op, arg);
}

int fileSectorSize(sqlite3_file *f)
{
    auto &file = *combined(f);
    return file.real->pMethods->xSectorSize(file.real);
}

int fileDeviceCharacteristics(sqlite3_file *f)
{
    auto &file = *combined(f);
    return file.real->pMethods->xDeviceCharacteristics(file.real);
}

// `fileMethods` announces version 3 whatever the real file supports, so the shared-memory and
// mapping calls check the real version themselves. The error here tells SQLite that shared memory,
// which WAL normally needs, is unavailable.
int fileShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    auto &file = *combined(f);
    const auto *methods = file.real->pMethods;
    if (methods->iVersion < 2 || !methods->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    return methods->xShmMap(file.real, region, size, extend, out);
}

int fileShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    auto &file = *combined(f);
    const auto *methods = file.real->pMethods;
    if (methods->iVersion < 2 || !methods->xShmLock)
        return SQLITE_IOERR_SHMLOCK;
    return methods->xShmLock(file.real, offset, n, flags);
}

void fileShmBarrier(sqlite3_file *f)
{
    auto &file = *combined(f);
    const auto *methods = file.real->pMethods;
    if (methods->iVersion >= 2 && methods->xShmBarrier)
        methods->xShmBarrier(file.real);
}

int fileShmUnmap(sqlite3_file *f, int deleteFlag)
{
    auto &file = *combined(f);
    const auto *methods = file.real->pMethods;
    // Succeeds because without the method nothing was ever mapped.
    if (methods->iVersion < 2 || !methods->xShmUnmap)
        return SQLITE_OK;
    return methods->xShmUnmap(file.real, deleteFlag);
}

int fileFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    auto &file = *combined(f);
    const auto *methods = file.real->pMethods;
    // A null page with SQLITE_OK is SQLite's signal to fall back to an ordinary read.
    if (methods->iVersion < 3 || !methods->xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return methods->xFetch(file.real, offset, amount, out);
}

int fileUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    auto &file = *combined(f);
    const auto *methods = file.real->pMethods;
    if (methods->iVersion < 3 || !methods->xUnfetch)
        return SQLITE_OK;
    return methods->xUnfetch(file.real, offset, page);
}

// Filled by position, so the order must follow `sqlite3_io_methods`. The table's address also
// serves `vfsOpen` as the mark of a file opened through this layer.
const sqlite3_io_methods fileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

// Builds the wrapper in SQLite's memory and opens the real file behind it. SQLite calls xClose
// whenever `pMethods` is set, even after a failed open, so it stays null until everything has
// succeeded.
int vfsOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *baseVfs = baseOf(vfs);
    auto *file = new (f) CombinedFile;
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    const int rc = baseVfs->xOpen(baseVfs, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK || !file->real->pMethods) {
        // The base may set its methods and still fail. SQLite will not close this file, so the
        // real one has to be closed here.
        if (file->real->pMethods)
            file->real->pMethods->xClose(file->real);
        file->~CombinedFile();
        f->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // Temporary files have no name, and other journal kinds do not carry this flag; both pass
    // their writes on at once.
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 && name) {
        // SQLite opens a journal by its database's handle; only a database opened through this
        // layer is one whose writes can wait for the journal's.
        sqlite3_file *database = sqlite3_database_file_object(name);
        // The cast below is valid only for a file of this layer, which the method table proves.
        if (database && database->pMethods == &fileMethods) {
            file->journal = true;
            file->database = combined(database);
            file->database->openJournal = file;
        }
    }
    file->base.pMethods = &fileMethods;
    return SQLITE_OK;
}

// Like the other forwarders, hands the base VFS to its own function, which may rely on its own
// `pAppData`.
int vfsDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xDelete(baseVfs, name, syncDir);
}

int vfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xAccess(baseVfs, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xFullPathname(baseVfs, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *vfs, const char *name)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xDlOpen(baseVfs, name);
}

void vfsDlError(sqlite3_vfs *vfs, int size, char *out)
{
    auto *baseVfs = baseOf(vfs);
    baseVfs->xDlError(baseVfs, size, out);
}

void (*vfsDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xDlSym(baseVfs, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *vfs, void *handle)
{
    auto *baseVfs = baseOf(vfs);
    baseVfs->xDlClose(baseVfs, handle);
}

int vfsRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xRandomness(baseVfs, size, out);
}

int vfsSleep(sqlite3_vfs *vfs, int microseconds)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xSleep(baseVfs, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *vfs, double *out)
{
    auto *baseVfs = baseOf(vfs);
    return baseVfs->xCurrentTime(baseVfs, out);
}

int vfsGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    auto *baseVfs = baseOf(vfs);
    // The method may be missing; 0 then reports no system error code.
    return baseVfs->xGetLastError ? baseVfs->xGetLastError(baseVfs, size, out) : 0;
}

// Falls back to the floating-point Julian day times the milliseconds in a day when the base lacks
// the integer clock: 2440587.5 becomes 210866760000000.
int vfsCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *out)
{
    auto *baseVfs = baseOf(vfs);
    if (baseVfs->iVersion >= 2 && baseVfs->xCurrentTimeInt64)
        return baseVfs->xCurrentTimeInt64(baseVfs, out);
    double days = 0;
    const int rc = baseVfs->xCurrentTime(baseVfs, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

} // namespace

// Returns the registered name, or null if the base is missing, registration fails or another VFS
// holds the name. A repeated call returns the existing layer even if it asks for a different base.
// A null `baseName` selects SQLite's default VFS.
const char *registerWriteCombiningVfs(const char *name, const char *baseName)
{
    static std::mutex mutex;
    // Makes the lookup and the registration one step, so two threads cannot both register the
    // name.
    std::lock_guard lock(mutex);
    if (sqlite3_vfs *found = sqlite3_vfs_find(name))
        return found->xOpen == vfsOpen ? found->zName : nullptr;
    sqlite3_vfs *base = sqlite3_vfs_find(baseName);
    if (!base)
        return nullptr;
    // Registered layers live as long as the process: SQLite keeps a pointer to each.
    struct Registered
    {
        sqlite3_vfs vfs{};
        std::string name;
    };
    auto *registered = new Registered{sqlite3_vfs{}, name};
    sqlite3_vfs *vfs = &registered->vfs;
    vfs->iVersion = 2;
    // Room for the wrapper plus the base's own file object, which `vfsOpen` places right behind
    // it.
    vfs->szOsFile = static_cast<int>(sizeof(CombinedFile)) + base->szOsFile;
    vfs->mxPathname = base->mxPathname;
    // Points into the layer's own copy, so the caller's string need not outlive the call.
    vfs->zName = registered->name.c_str();
    vfs->pAppData = base;
    vfs->xOpen = vfsOpen;
    vfs->xDelete = vfsDelete;
    vfs->xAccess = vfsAccess;
    vfs->xFullPathname = vfsFullPathname;
    vfs->xDlOpen = vfsDlOpen;
    vfs->xDlError = vfsDlError;
    vfs->xDlSym = vfsDlSym;
    vfs->xDlClose = vfsDlClose;
    vfs->xRandomness = vfsRandomness;
    vfs->xSleep = vfsSleep;
    vfs->xCurrentTime = vfsCurrentTime;
    vfs->xGetLastError = vfsGetLastError;
    vfs->xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The 0 keeps the current default VFS, so connections use this layer only when they name it.
    // After a failure SQLite holds no pointer, and the object can be deleted.
    if (sqlite3_vfs_register(vfs, 0) != SQLITE_OK) {
        delete registered;
        return nullptr;
    }
    return vfs->zName;
}

// Registers on the first call and keeps the result, a null included, so a failure is not retried.
// Passing null to `sqlite3_open_v2` selects the default VFS.
const char *writeCombiningVfsName()
{
    // Without the layer the file opens through SQLite's default one, as it always could.
    static const char *const name = registerWriteCombiningVfs("zavro-combined-journal", nullptr);
    return name;
}

} // namespace zavro
