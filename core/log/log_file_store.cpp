/*
 * Keeps a log as part files named by day, holds them within limits on age, total bytes and file
 * count, and exports them as a ZIP. append, prune and status go through underLock, which holds the
 * inter-process lock for one call and runs an ...Unlocked counterpart; the counterparts rely on
 * the lock being held and must not take it again. They read the directory anew through files(),
 * and both the deletions and the reported day range depend on its oldest-first order. Between
 * calls the object remembers the part last written, the part counter and a lock held for cleanup.
 * exportTo takes the lock once for the listing and again for each file, so writers can get in
 * between.
 */
#include "core/log/log_file_store.h"

#include "core/log/ecma_pattern.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <QRegularExpression>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zavro {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The worker's reply texts. File-system errors name only their code or fixed message, never a
// path; argument errors keep their fixed text because it tells the user what to do.
Failure osFailure(int code)
{
    return Failure::unknown("Log file operation failed (" + std::to_string(code) + ")");
}
Failure fileFailure(const std::string &message)
{
    return Failure::unknown("Log file operation failed (" + message + ")");
}
Failure argumentFailure(const std::string &message)
{
    return Failure::validation({}, message);
}

// Names that do not match are left out of files(), so pruning never deletes foreign files in the
// log directory. Group 1 is the day. The last class admits hyphens, so run and number match
// together: in "zavro-<day>-run7-3.log" it covers "run7-3".
const QRegularExpression &ownedNamePattern()
{
    static const QRegularExpression pattern =
        ecmaPattern(R"re(^zavro-(\d{4}-\d{2}-\d{2})-[a-zA-Z0-9_-]+\.log$)re");
    return pattern;
}

std::string dayText(LogFileStore::TimePoint time)
{
    return utcDayText(time);
}

// Sole owner of a descriptor, with -1 meaning none. Declaring the moves removes the copies, so two
// objects cannot close the same number.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closing reports write-back errors (a full disk can show up only here).
    int close()
    {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        // Cleared even when ::close failed: the number may already belong to another open file, so
        // it must not be closed a second time. A later close() or the destructor then does
        // nothing.
        m_fd = -1;
        return result;
    }
    void reset() { close(); }

private:
    int m_fd;
};

// Loops because ::write may take only part of the data or be interrupted by a signal. On failure
// the bytes already written stay in the file.
Result<void> writeAll(int fd, const char *data, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return osFailure(errno);
        written += std::size_t(n);
    }
    return {};
}

// Refuses a symbolic link as the last path component, so a link put in a part's place is not read
// into an export. An empty file gives an empty string, not a failure.
Result<std::string> readAll(const fs::path &path)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return osFailure(errno);
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return osFailure(errno);
        if (n == 0)
            break;
        content.append(buffer, std::size_t(n));
    }
    return content;
}

// Deleting may fail because someone else deleted first: gone counts as deleted.
bool tryDelete(const fs::path &path)
{
    std::error_code error;
    fs::remove(path, error);
    if (!error)
        return true;
    // Looks at the entry itself, not at a link's target, so a dangling link still counts as
    // present and the deletion as failed.
    return !fs::exists(fs::symlink_status(path, error));
}

// Compares whole path components, not characters: "/a/b/c" is inside "/a/b", but "/a/bc" is not. A
// path is inside itself. Both paths must be canonical already, because ".." and links are not
// resolved here.
bool isInside(const fs::path &child, const fs::path &root)
{
    auto c = child.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++c) {
        // A trailing slash on root yields an empty last component, which must not count as a
        // mismatch.
        if (r->empty())
            continue;
        if (c == child.end() || *c != *r)
            return false;
    }
    return true;
}

} // namespace

/// An exclusive `flock` on the lock file, taken without waiting. The file is never written; the
/// lock goes with the descriptor, so it also excludes a second open within one process.
class LogFileStore::Lock
{
public:
    static Result<std::unique_ptr<Lock>> acquire(const fs::path &supportDirectory)
    {
        std::error_code error;
        fs::create_directories(supportDirectory, error);
        if (error)
            return osFailure(error.value());
        // A link or another kind of file in the lock's place is refused with its reason: locking
        // through a link would let two writers each believe they hold the lock. Opening never
        // blocks, not even on a named pipe planted there.
        Fd fd(::open((supportDirectory / ".zavro-logs.lock").c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            // errno has to be read before any other system call. ELOOP comes from O_NOFOLLOW
            // meeting a link; ENXIO comes from opening a named pipe for writing without a reader.
            if (errno == ELOOP)
                return fileFailure("Log lock file must not be a symbolic link");
            if (errno == EISDIR || errno == ENXIO)
                return fileFailure("Log lock file must be a regular file");
            return osFailure(errno);
        }
        struct stat info
        {
        };
        if (::fstat(fd.get(), &info) != 0)
            return osFailure(errno);
        // A pipe that has a reader, or a device, opens without error, so the kind is checked
        // again. fstat asks about the opened descriptor, so swapping the path in the meantime
        // cannot change the answer.
        if (!S_ISREG(info.st_mode))
            return fileFailure("Log lock file must be a regular file");
        // LOCK_NB turns a lock held elsewhere into an immediate failure carrying the errno code.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return osFailure(errno);
        auto lock = std::make_unique<Lock>();
        lock->m_fd = std::move(fd);
        return lock;
    }

private:
    // Closing this descriptor releases the lock, so the lock lasts exactly as long as the object.
    Fd m_fd;
};

// The shared_ptr stores its deleter here, where Lock is complete, so callers that see only the
// forward declaration can still drop the handle.
Result<std::shared_ptr<LogFileStore::Lock>>
LogFileStore::acquireLock(const fs::path &supportDirectory)
{
    auto lock = Lock::acquire(supportDirectory);
    if (!lock)
        return lock.failure();
    return std::shared_ptr<Lock>(std::move(lock).value());
}

// The run becomes part of each file name, so it may hold only letters, digits, "_" and "-";
// otherwise files() would not recognise the parts written under it.
LogFileStore::LogFileStore(std::string supportDirectory, std::string run)
    : m_supportDirectory(std::move(supportDirectory)), m_run(std::move(run))
{}

// Defined here because destroying the unique_ptr to Lock needs the complete type, which the header
// only declares.
LogFileStore::~LogFileStore() = default;

// Runs action with the lock held and releases it after the result has been built. The lock is not
// re-entrant: an action that calls a locking method, such as status, fails because that call opens
// its own descriptor.
template <typename F>
static auto underLock(const fs::path &supportDirectory, F &&action) -> decltype(action())
{
    auto lock = LogFileStore::Lock::acquire(supportDirectory);
    if (!lock)
        return lock.failure();
    return action();
}

// Lists the owned parts by day, then by modification time, oldest first. A missing log directory
// is an empty list, not a failure, so a first append or status works before anything was written.
Result<std::vector<LogFileStore::Part>> LogFileStore::files() const
{
    std::error_code error;
    const auto logs = logsDirectory();
    const auto status = fs::symlink_status(logs, error);
    if (fs::is_symlink(status))
        return fileFailure("Log directory must not be a symbolic link");
    if (!fs::exists(status))
        return std::vector<Part>{};
    std::vector<Part> parts;
    fs::directory_iterator it(logs, error);
    if (error)
        return osFailure(error.value());
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // Links are skipped as well, since is_regular_file alone follows them.
        if (!it->is_regular_file(error) || it->is_symlink(error))
            continue;
        const std::string name = it->path().filename().string();
        const auto match = ownedNamePattern().match(QString::fromStdString(name));
        if (!match.hasMatch())
            continue;
        Part part;
        part.path = it->path();
        part.day = match.captured(1).toStdString();
        part.size = std::int64_t(it->file_size(error));
        part.modified = it->last_write_time(error);
        parts.push_back(std::move(part));
    }
    // A failing increment turns the iterator into the end iterator, so the loop just stops; only
    // this check tells a broken listing from a complete one.
    if (error)
        return osFailure(error.value());
    std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) {
        return a.day != b.day ? a.day < b.day : a.modified < b.modified;
    });
    return parts;
}

// Deletes by age first, then by total size until `reserve` more bytes fit. `reserve` is what the
// caller is about to write, or 0 for a plain prune. Needs the lock.
Result<void> LogFileStore::pruneUnlocked(TimePoint now, std::int64_t reserve)
{
    const std::string cutoffDay = dayText(LogRetentionPolicy::cutoff(now));
    const std::string today = dayText(now);
    auto listed = files();
    if (!listed)
        return listed.failure();
    for (const auto &part : *listed) {
        // Days are fixed-width text, year first, so string order is date order. Parts dated after
        // today go too; otherwise they would sort last and outlive the real ones.
        if (part.day < cutoffDay || part.day > today)
            tryDelete(part.path);
    }
    // Listed again because a deletion may have failed, and such a part still counts towards the
    // total.
    listed = files();
    if (!listed)
        return listed.failure();
    std::int64_t total = 0;
    for (const auto &part : *listed)
        total += part.size;
    // Oldest parts go first. With a limit of 100, a reserve of 10 and parts of 40, 40 and 30, the
    // sum of 120 is too much; without the first part it is 80 and the loop stops. A part that
    // cannot be deleted keeps its share of the total.
    for (const auto &part : *listed) {
        if (total + reserve <= LogRetentionPolicy::maxBytes)
            break;
        if (tryDelete(part.path))
            total -= part.size;
    }
    if (total + reserve > LogRetentionPolicy::maxBytes)
        return fileFailure("Cannot free space within log quota");
    return {};
}

// Leaves room for one more file. With a limit of 3 and 3 parts, the oldest is deleted and 2
// remain, so the part created next is the third.
Result<void> LogFileStore::keepBelowFileCount()
{
    auto listed = files();
    if (!listed)
        return listed.failure();
    for (std::size_t i = 0; listed->size() - i >= LogRetentionPolicy::maxFiles; ++i)
        tryDelete((*listed)[i].path);
    return {};
}

// The counter goes up on each try and is not reset for a new day. Names already taken, for
// instance by an earlier process with the same run, are passed over, so a new part never continues
// an existing file.
fs::path LogFileStore::nextPart(const std::string &day)
{
    fs::path path;
    std::error_code error;
    do {
        ++m_partCounter;
        path = logsDirectory() /
               ("zavro-" + day + "-" + m_run + "-" + std::to_string(m_partCounter) + ".log");
    } while (fs::exists(fs::symlink_status(path, error)));
    return path;
}

Result<void> LogFileStore::append(const std::vector<std::string> &records, TimePoint now,
                                  TimePoint recordTime)
{
    return underLock(m_supportDirectory, [&] { return appendUnlocked(records, now, recordTime); });
}

// Writes the records in order, moving to a new part when the current one is full. A failure midway
// leaves the earlier records on disk. An empty list still prunes and creates the directory, but
// opens no part. Needs the lock.
Result<void> LogFileStore::appendUnlocked(const std::vector<std::string> &records, TimePoint now,
                                          TimePoint recordTime)
{
    std::int64_t total = 0;
    // Sizes are checked before anything is deleted or written, so one oversized record rejects the
    // whole batch and leaves the disk untouched.
    for (const auto &record : records) {
        if (record.size() > LogRetentionPolicy::maxEntryBytes)
            return argumentFailure("Log entry exceeds configured byte limit");
        total += std::int64_t(record.size());
    }
    // Pruning comes before the part is chosen, since it may delete the current part; the reuse
    // check below then notices that.
    if (auto pruned = pruneUnlocked(now, total); !pruned)
        return pruned;
    std::error_code error;
    fs::create_directories(logsDirectory(), error);
    if (error)
        return osFailure(error.value());
    const std::string day = dayText(recordTime);
    Fd part;
    std::int64_t size = 0;
    auto openPart = [&]() -> Result<void> {
        part = Fd(::open(m_currentPart->c_str(),
                         O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!part.valid())
            return osFailure(errno);
        struct stat info
        {
        };
        if (::fstat(part.get(), &info) != 0)
            return osFailure(errno);
        // A reused part already holds data, so the count starts from its real size and grows with
        // each record.
        size = info.st_size;
        return {};
    };
    auto startNewPart = [&]() -> Result<void> {
        if (auto kept = keepBelowFileCount(); !kept)
            return kept;
        m_currentPart = nextPart(day);
        return openPart();
    };
    for (const auto &record : records) {
        const auto length = std::int64_t(record.size());
        if (!part.valid()) {
            std::error_code statError;
            // The last part is continued only if it exists, belongs to the record's day and has
            // room for this record. The order matters: the optional is dereferenced only once it
            // is known to be set.
            const bool reusable =
                m_currentPart &&
                m_currentPart->filename().string().starts_with("zavro-" + day + "-") &&
                fs::is_regular_file(fs::symlink_status(*m_currentPart, statError)) &&
                std::int64_t(fs::file_size(*m_currentPart, statError)) + length <=
                    LogRetentionPolicy::maxFileBytes;
            if (auto opened = reusable ? openPart() : startNewPart(); !opened)
                return opened;
        }
        if (size + length > LogRetentionPolicy::maxFileBytes) {
            // Closed explicitly rather than by the assignment in openPart, which would swallow a
            // write-back error.
            if (part.close() != 0)
                return osFailure(errno);
            if (auto opened = startNewPart(); !opened)
                return opened;
        }
        if (auto written = writeAll(part.get(), record.data(), record.size()); !written)
            return written;
        size += length;
    }
    if (part.valid() && part.close() != 0)
        return osFailure(errno);
    return {};
}

Result<void> LogFileStore::prune(TimePoint now)
{
    return underLock(m_supportDirectory, [&] { return pruneUnlocked(now, 0); });
}

// Prunes first so that the figures describe what is kept. With no parts, "from" and "to" are null;
// otherwise the sort order makes the first and last parts the day range.
Result<Json> LogFileStore::statusUnlocked(TimePoint now)
{
    if (auto pruned = pruneUnlocked(now, 0); !pruned)
        return pruned.failure();
    auto listed = files();
    if (!listed)
        return listed.failure();
    Json status = Json::object();
    std::int64_t bytes = 0;
    Json names = Json::array();
    for (const auto &part : *listed) {
        bytes += part.size;
        names.push_back(part.path.filename().string());
    }
    status["bytes"] = bytes;
    status["files"] = names;
    status["from"] = listed->empty() ? Json() : Json(listed->front().day);
    status["to"] = listed->empty() ? Json() : Json(listed->back().day);
    return status;
}

Result<Json> LogFileStore::status(TimePoint now)
{
    return underLock(m_supportDirectory, [&] { return statusUnlocked(now); });
}

// Until endCleanup, append, prune, status and exportTo fail, on this object too, because each
// takes the lock through a new descriptor. A second beginCleanup fails the same way and leaves the
// held lock in place.
Result<void> LogFileStore::beginCleanup()
{
    auto lock = Lock::acquire(m_supportDirectory);
    if (!lock)
        return lock.failure();
    m_heldLock = std::move(lock).value();
    return {};
}

void LogFileStore::endCleanup()
{
    m_heldLock.reset();
    // Forgetting the part makes the next append pick a fresh name instead of reopening the old
    // file.
    m_currentPart.reset();
}

namespace {

// Releases what is left on any exit. zip_discard drops the archive without writing it and gives up
// the archive's own reference to the source; the reference held here is freed after that.
struct ZipArchive
{
    zip_source_t *source = nullptr;
    zip_t *archive = nullptr;
    ~ZipArchive()
    {
        if (archive)
            zip_discard(archive);
        if (source)
            zip_source_free(source);
    }
};

Failure zipFailure(zip_t *archive)
{
    const char *text = archive ? zip_strerror(archive) : "zip";
    return fileFailure(std::string("zip: ") + text);
}

Result<void> addMember(zip_t *archive, const std::string &name, const std::string &content)
{
    // libzip reads member data only in zip_close, after `content` is gone, so it gets its own
    // copy. At least one byte is requested because malloc(0) may return null, which would look
    // like a lack of memory for an empty log.
    void *copy = std::malloc(content.size() ? content.size() : 1);
    if (!copy)
        return fileFailure("out of memory");
    std::memcpy(copy, content.data(), content.size());
    // The final 1 makes libzip free the copy along with the source. Until the source exists the
    // copy must be freed here, and until zip_file_add succeeds the source must be.
    zip_source_t *source = zip_source_buffer(archive, copy, content.size(), 1);
    if (!source) {
        std::free(copy);
        return zipFailure(archive);
    }
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return zipFailure(archive);
    }
    // A regular file with mode 644 (420).
    const zip_uint32_t mode = 0100644;
    // Unix permissions sit in the upper 16 bits of the external attributes: 0100644 is 0x81A4 and
    // becomes 0x81A40000.
    if (zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         mode << 16) != 0)
        return zipFailure(archive);
    return {};
}

// The archive is built in memory and then written through the descriptor opened without following
// links, so nothing but that descriptor ever touches the target path.
Result<void> writeArchive(ZipArchive &zip, int fd)
{
    if (zip_close(zip.archive) != 0)
        return zipFailure(zip.archive);
    // A successful zip_close has already freed the archive, so the destructor must not discard it.
    // After a failed one the pointer stays set and is discarded there.
    zip.archive = nullptr;
    if (zip_source_open(zip.source) != 0)
        return fileFailure("zip: cannot read archive");
    char buffer[65536];
    Result<void> result;
    for (;;) {
        const zip_int64_t n = zip_source_read(zip.source, buffer, sizeof buffer);
        if (n < 0) {
            result = fileFailure("zip: cannot read archive");
            break;
        }
        if (n == 0)
            break;
        if (auto written = writeAll(fd, buffer, std::size_t(n)); !written) {
            result = written;
            break;
        }
    }
    zip_source_close(zip.source);
    // Forces the data to disk before success is reported; skipped when copying has already failed.
    if (result && ::fsync(fd) != 0)
        return osFailure(errno);
    return result;
}

} // namespace

// Checks the location, opens the target, takes a status listing, adds the files one by one and
// finally writes the ZIP. An existing target is emptied on opening, and a later failure removes
// it, so no partial archive is left.
Result<void> LogFileStore::exportTo(const std::string &target, const Json &metadata, TimePoint now)
{
    std::error_code error;
    const fs::path targetPath(target);
    // Only the parent is resolved, since the target need not exist yet. Resolving it also exposes
    // a linked directory that leads into the app data.
    const fs::path parent = fs::canonical(
        targetPath.has_parent_path() ? targetPath.parent_path() : fs::path("."), error);
    if (error)
        return osFailure(error.value());
    const fs::path support = fs::weakly_canonical(m_supportDirectory, error);
    if (error)
        return osFailure(error.value());
    if (isInside(parent, support))
        return argumentFailure("Choose an export location outside the app data");
    Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        if (errno == ELOOP)
            return argumentFailure("Export target must not be a symbolic link");
        return osFailure(errno);
    }
    auto fail = [&](Failure failure) -> Result<void> {
        fd.close();
        ::unlink(target.c_str());
        return failure;
    };
    auto listed = status(now);
    if (!listed)
        return fail(listed.failure());
    ZipArchive zip;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip.source = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (zip.source)
        zip.archive = zip_open_from_source(zip.source, ZIP_TRUNCATE, &zipError);
    zip_error_fini(&zipError);
    if (!zip.archive)
        return fail(fileFailure("zip: cannot create archive"));
    zip_source_keep(zip.source); // the archive's reference; ours is freed by ZipArchive

    Json included = Json::array();
    Json rotated = Json::array();
    Json incomplete = Json::array();
    for (const auto &nameJson : (*listed)["files"]) {
        const std::string name = nameJson.get<std::string>();
        const fs::path path = logsDirectory() / name;
        // Locked per file so that writers are not shut out for the whole export. A part listed
        // earlier may have been pruned by now; it is then recorded as rotated and the export goes
        // on.
        auto added = underLock(m_supportDirectory, [&]() -> Result<void> {
            std::error_code existsError;
            if (!fs::exists(fs::symlink_status(path, existsError))) {
                rotated.push_back(name);
                return {};
            }
            auto content = readAll(path);
            if (!content)
                return content.failure();
            const std::string &text = *content;
            // The last line break must lie within the final maxEntryBytes bytes. With a limit of
            // 10 and 25 bytes of text the tail starts at 15: a break at 20 keeps 21 bytes, a break
            // at 12 keeps none. An empty file keeps 0 of 0 bytes and is not listed as incomplete.
            const std::size_t tailStart = text.size() > LogRetentionPolicy::maxEntryBytes
                                              ? text.size() - LogRetentionPolicy::maxEntryBytes
                                              : 0;
            const auto lastBreak = text.rfind('\n');
            const std::size_t length =
                lastBreak == std::string::npos || lastBreak < tailStart ? 0 : lastBreak + 1;
            if (length != text.size())
                incomplete.push_back(name);
            included.push_back(name);
            return addMember(zip.archive, name, text.substr(0, length));
        });
        if (!added)
            return fail(added.failure());
    }
    // The caller's metadata goes in first, so the keys set below win over equal names. Metadata
    // that is not an object is dropped.
    Json diagnostics = metadata.is_object() ? metadata : Json::object();
    // These values come from the listing at the start, so "bytes" can differ from what was
    // archived if parts changed since.
    for (const char *key : {"bytes", "files", "from", "to"})
        diagnostics[key] = (*listed)[key];
    diagnostics["exportedAt"] = formatIsoTimeUtc(now);
    diagnostics["includedFiles"] = included;
    diagnostics["rotatedDuringExport"] = rotated;
    diagnostics["incompleteLastLines"] = incomplete;
    diagnostics["maxBytes"] = LogRetentionPolicy::maxBytes;
    diagnostics["retentionDays"] = LogRetentionPolicy::retentionDays;
    // The replace handler substitutes invalid UTF-8 in the metadata; the default handler would
    // throw.
    if (auto added = addMember(zip.archive, "diagnostics.json",
                               diagnostics.dump(2, ' ', false, Json::error_handler_t::replace));
        !added)
        return fail(added.failure());
    if (auto written = writeArchive(zip, fd.get()); !written)
        return fail(written.failure());
    // osFailure reads errno before fail runs, so the close and unlink inside fail cannot overwrite
    // the code.
    if (fd.close() != 0)
        return fail(osFailure(errno));
    return {};
}

} // namespace zavro
