#include "data/services/zavro_db/write_combining_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

using namespace zavro;

namespace {

// A file layer under the combining one that sees what reaches the files: it counts the write
// calls of the journal, and at each of the first 200 writes of the database file copies the
// database and its journal as they stand on disk at that moment, what a power cut there would
// leave.
struct DiskWatch
{
    std::string databasePath;
    std::string imagePrefix;
    int journalWrites = 0;
    int databaseWrites = 0;
    std::vector<std::string> images;
};

DiskWatch *watch = nullptr;
sqlite3_vfs *unixVfs = nullptr;

struct WatchedFile
{
    sqlite3_file base;
    sqlite3_file *real;
    bool database;
    bool journal;
};

sqlite3_io_methods watchedMethods;

WatchedFile *watched(sqlite3_file *f)
{
    return reinterpret_cast<WatchedFile *>(f);
}

void takeImage()
{
    const auto n = std::to_string(watch->images.size());
    const auto image = watch->imagePrefix + n + ".sqlite";
    std::filesystem::copy_file(watch->databasePath, image);
    const auto journal = watch->databasePath + "-journal";
    if (std::filesystem::exists(journal))
        std::filesystem::copy_file(journal, image + "-journal");
    watch->images.push_back(image);
}

int watchedWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    auto &file = *watched(f);
    if (watch && file.journal)
        ++watch->journalWrites;
    if (watch && file.database && watch->databaseWrites++ < 200 && !watch->imagePrefix.empty())
        takeImage();
    return file.real->pMethods->xWrite(file.real, data, amount, offset);
}

int watchedClose(sqlite3_file *f)
{
    auto &file = *watched(f);
    return file.real->pMethods->xClose(file.real);
}

// Every other method goes straight to the file below. The rollback journal needs no shared
// memory and no mapped pages, so the layer offers neither.
void fillWatchedMethods(const sqlite3_io_methods &below)
{
    watchedMethods = below;
    watchedMethods.iVersion = 1;
    watchedMethods.xClose = watchedClose;
    watchedMethods.xWrite = watchedWrite;
    watchedMethods.xRead = [](sqlite3_file *f, void *out, int amount, sqlite3_int64 offset) {
        return watched(f)->real->pMethods->xRead(watched(f)->real, out, amount, offset);
    };
    watchedMethods.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
        return watched(f)->real->pMethods->xTruncate(watched(f)->real, size);
    };
    watchedMethods.xSync = [](sqlite3_file *f, int flags) {
        return watched(f)->real->pMethods->xSync(watched(f)->real, flags);
    };
    watchedMethods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
        return watched(f)->real->pMethods->xFileSize(watched(f)->real, size);
    };
    watchedMethods.xLock = [](sqlite3_file *f, int level) {
        return watched(f)->real->pMethods->xLock(watched(f)->real, level);
    };
    watchedMethods.xUnlock = [](sqlite3_file *f, int level) {
        return watched(f)->real->pMethods->xUnlock(watched(f)->real, level);
    };
    watchedMethods.xCheckReservedLock = [](sqlite3_file *f, int *out) {
        return watched(f)->real->pMethods->xCheckReservedLock(watched(f)->real, out);
    };
    watchedMethods.xFileControl = [](sqlite3_file *f, int op, void *arg) {
        return watched(f)->real->pMethods->xFileControl(watched(f)->real, op, arg);
    };
    watchedMethods.xSectorSize = [](sqlite3_file *f) {
        return watched(f)->real->pMethods->xSectorSize(watched(f)->real);
    };
    watchedMethods.xDeviceCharacteristics = [](sqlite3_file *f) {
        return watched(f)->real->pMethods->xDeviceCharacteristics(watched(f)->real);
    };
}

int watchedOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = watched(f);
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    const int rc = unixVfs->xOpen(unixVfs, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        f->pMethods = nullptr;
        return rc;
    }
    if (watchedMethods.xClose == nullptr)
        fillWatchedMethods(*file->real->pMethods);
    f->pMethods = &watchedMethods;
    return SQLITE_OK;
}

// The watching layer alone, registered once for the process.
const char *watchOnly()
{
    static const char *const name = [] {
        unixVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = *unixVfs;
        vfs.zName = "zavro-test-disk-watch";
        vfs.szOsFile = static_cast<int>(sizeof(WatchedFile)) + unixVfs->szOsFile;
        vfs.xOpen = watchedOpen;
        vfs.pNext = nullptr;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
}

// The combining layer over the watching one.
const char *combiningOverWatch()
{
    const char *below = watchOnly();
    return below ? registerWriteCombiningVfs("zavro-test-combined-over-watch", below) : nullptr;
}

class Connection
{
public:
    Connection(const std::string &path, const char *vfs)
    {
        m_rc =
            sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool opened() const { return m_rc == SQLITE_OK; }

    // Runs `sql`; the error text, or empty.
    std::string exec(const std::string &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
            return {};
        std::string text = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        return text.empty() ? "error" : text;
    }

    // The first column of the first row as text; "(none)" without a row, the error otherwise.
    std::string text(const std::string &sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(m_db);
        std::string out = "(none)";
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto *value = sqlite3_column_text(statement, 0);
            out = value ? reinterpret_cast<const char *>(value) : "NULL";
        } else if (rc != SQLITE_DONE) {
            out = std::string("error: ") + sqlite3_errmsg(m_db);
        }
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

// What the rows hold, short enough to compare: count, keys and a digest of the values.
constexpr const char *contentQuery =
    "SELECT count(*) || '/' || total(k) || '/' || total(length(v)) || '/' || "
    "total(unicode(substr(v, 1 + k % 200, 1)) * k) FROM rows";

// Rows with keys from `first` on, values of 300 characters that differ per row and `salt`.
std::string insertRows(int first, int count, int salt)
{
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
           " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(first + count - 1) +
           ") INSERT INTO rows (k, v) SELECT i, substr(hex(randomblob(4)) || printf('%0300d', i "
           "* " +
           std::to_string(salt) + "), 1, 300) FROM n";
}

class WriteCombiningVfsTest : public testing::Test
{
protected:
    std::string path(const char *name = "store.sqlite") const
    {
        return m_dir.filePath(name).toStdString();
    }

    // A store of 2,000 rows of 300 bytes (about 150 pages), committed.
    void seed(Connection &db)
    {
        ASSERT_EQ(db.exec("CREATE TABLE rows (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"), "");
        ASSERT_EQ(db.exec(insertRows(1, 2000, 7)), "");
    }

    QTemporaryDir m_dir;
};

struct DurabilityCase
{
    const char *synchronous;
};

class WriteCombiningVfsCrashTest : public WriteCombiningVfsTest,
                                   public testing::WithParamInterface<DurabilityCase>
{
protected:
    void TearDown() override { watch = nullptr; }

    // A store of 2,000 rows, then one transaction that spills pages into the database file
    // before its commit (a cache of ten pages), and commits, with the disk watched through
    // `vfs`; `imagePrefix` names the copies of the disk (none without it).
    DiskWatch updateWatched(const char *vfs, const std::string &file, const char *imagePrefix)
    {
        DiskWatch disk{
            path(file.c_str()), imagePrefix ? path(imagePrefix) : std::string{}, 0, 0, {}};
        Connection db(disk.databasePath, vfs);
        EXPECT_TRUE(db.opened());
        EXPECT_EQ(db.exec("PRAGMA journal_mode = DELETE"), "");
        EXPECT_EQ(db.exec(std::string("PRAGMA synchronous = ") + GetParam().synchronous), "");
        seed(db);
        m_before = db.text(contentQuery);
        EXPECT_EQ(db.exec("PRAGMA cache_size = 10"), "");
        watch = &disk;
        EXPECT_EQ(db.exec("BEGIN"), "");
        EXPECT_EQ(db.exec("UPDATE rows SET v = substr(printf('%0300d', k * 13), 1, 300)"), "");
        EXPECT_EQ(db.exec(insertRows(2001, 500, 11)), "");
        EXPECT_EQ(db.exec("COMMIT"), "");
        watch = nullptr;
        m_after = db.text(contentQuery);
        return disk;
    }

    std::string m_before;
    std::string m_after;
};

// Wherever the power goes while the database file is being written, before or during the commit,
// the file and its journal as they stood on disk open to the state before the transaction (the
// hot journal is rolled back on the open), whole. With syncs off SQLite writes the file without
// syncing the journal first, so the layer must have handed the journal on before each write of
// the file itself. And the journal's page records are gathered: three writes a page without the
// layer, far fewer with it.
TEST_P(WriteCombiningVfsCrashTest, EveryImageOfTheDiskBeforeTheCommitEndsOpensToThePreviousState)
{
    const char *vfs = combiningOverWatch();
    ASSERT_NE(vfs, nullptr);
    const auto plain = updateWatched(watchOnly(), "plain.sqlite", nullptr);
    const auto disk = updateWatched(vfs, "store.sqlite", "image-");
    ASSERT_NE(m_before, m_after);
    ASSERT_GE(disk.images.size(), 2U) << "the transaction wrote the file too seldom";
    EXPECT_LT(disk.journalWrites * 2, plain.journalWrites);
    int hot = 0;
    for (const auto &image : disk.images) {
        SCOPED_TRACE(image);
        hot += std::filesystem::exists(image + "-journal") ? 1 : 0;
        Connection reopened(image, writeCombiningVfsName());
        ASSERT_TRUE(reopened.opened());
        EXPECT_EQ(reopened.text(contentQuery), m_before);
        EXPECT_EQ(reopened.text("PRAGMA integrity_check"), "ok");
        EXPECT_FALSE(std::filesystem::exists(image + "-journal")) << "the hot journal stays";
    }
    EXPECT_EQ(hot, static_cast<int>(disk.images.size()));
    Connection reopened(path(), writeCombiningVfsName());
    EXPECT_EQ(reopened.text(contentQuery), m_after);
}

INSTANTIATE_TEST_SUITE_P(Durability, WriteCombiningVfsCrashTest,
                         testing::Values(DurabilityCase{"FULL"}, DurabilityCase{"OFF"}),
                         [](const auto &info) { return std::string(info.param.synchronous); });

// A rollback, to a savepoint or of the whole transaction, reads back journal records that may
// still be gathered: it must see them, and the state before is restored exactly.
TEST_F(WriteCombiningVfsTest, RollbacksReadTheJournalWrittenSoFar)
{
    Connection db(path(), writeCombiningVfsName());
    ASSERT_TRUE(db.opened());
    seed(db);
    const auto seeded = db.text(contentQuery);
    ASSERT_EQ(db.exec("BEGIN"), "");
    ASSERT_EQ(
        db.exec("UPDATE rows SET v = substr(printf('%0300d', k * 3), 1, 300) WHERE k <= 1000"), "");
    const auto firstHalf = db.text(contentQuery);
    ASSERT_EQ(db.exec("SAVEPOINT second"), "");
    ASSERT_EQ(db.exec("UPDATE rows SET v = substr(printf('%0300d', k * 5), 1, 300)"), "");
    ASSERT_EQ(db.exec("DELETE FROM rows WHERE k % 3 = 0"), "");
    ASSERT_EQ(db.exec("ROLLBACK TO second"), "");
    EXPECT_EQ(db.text(contentQuery), firstHalf);
    ASSERT_EQ(db.exec("ROLLBACK"), "");
    EXPECT_EQ(db.text(contentQuery), seeded);

    // With a small cache the transaction has written pages into the file before it is undone.
    ASSERT_EQ(db.exec("PRAGMA cache_size = 10"), "");
    ASSERT_EQ(db.exec("BEGIN"), "");
    ASSERT_EQ(db.exec("UPDATE rows SET v = substr(printf('%0300d', k * 17), 1, 300)"), "");
    ASSERT_EQ(db.exec("ROLLBACK"), "");
    EXPECT_EQ(db.text(contentQuery), seeded);
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
}

// Writes through one connection are read through another once committed, and the file the
// layer writes is an ordinary database file for a connection without the layer.
TEST_F(WriteCombiningVfsTest, CommittedWritesAreWhatAnyConnectionReads)
{
    Connection db(path(), writeCombiningVfsName());
    ASSERT_TRUE(db.opened());
    seed(db);
    ASSERT_EQ(db.exec("UPDATE rows SET v = 'changed' WHERE k = 42"), "");
    Connection plain(path(), nullptr);
    ASSERT_TRUE(plain.opened());
    EXPECT_EQ(plain.text("SELECT v FROM rows WHERE k = 42"), "changed");
    EXPECT_EQ(plain.text(contentQuery), db.text(contentQuery));
    EXPECT_EQ(plain.text("PRAGMA integrity_check"), "ok");
}

} // namespace
