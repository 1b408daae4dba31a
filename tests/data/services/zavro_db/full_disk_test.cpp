// The store on a disk that really fills: a small tmpfs of its own, mounted for the test. Root may
// mount one (the tests run as root in CI); elsewhere the suite is skipped. What must hold after
// every way the disk can fill: the file is whole, no acknowledged write is missing, and writes
// resume as soon as space returns, in the same process and without reopening anything by hand.
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/db_failure.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"

#include "tests/support/run_task.h"
#include "tests/support/small_disk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::SmallDisk;
using namespace std::chrono_literals;

namespace {

// The child that is killed while the disk is full finds its disk and its acknowledgement file
// here: "<mount point>|<acknowledgement file>".
constexpr const char *childVariable = "ZAVRO_FULL_DISK_CHILD";

Hlc stampOf(std::int64_t millis)
{
    return Hlc{1'700'000'000'000 + millis, 0, "peer"};
}

// A title of about 1.5 KiB that differs per change, so pages fill quickly and every change has
// its own bytes.
std::string titleOf(int n)
{
    std::string title = "title " + std::to_string(n) + " ";
    while (title.size() < 1500)
        title += std::to_string(static_cast<std::int64_t>(n) * 7919 +
                                static_cast<std::int64_t>(title.size()));
    return title;
}

ChangeEntry remoteChange(int n, int documents)
{
    const auto hlc = stampOf(n);
    return ChangeEntry{
        .hlc = hlc,
        .createdAt = stampOf(0),
        .ownerId = "u1",
        .documentId = "scene_" + std::to_string(n % documents),
        .documentType = "scene",
        .operation = FieldSetOperation{"title", JsonValue(nlohmann::ordered_json(titleOf(n))), hlc},
        .entityId = "e1"};
}

/// The App's store over one file, and what it acknowledged: the changes of every chunk that
/// committed and every local document that was written.
struct Store
{
    explicit Store(const std::string &file) : db(file, appSchemaMigration()) {}

    ZavroDb db;
    CrdtDao dao{db};
    CrdtDocumentRepositoryImpl repo{dao};

    /// One chunk of remote changes, as the sync's ingress writes them: `count` changes from
    /// `first` on, over twenty documents, in one transaction.
    Result<void> ingest(int first, int count)
    {
        auto changes = std::make_shared<std::vector<ChangeEntry>>();
        std::set<std::string> ids;
        for (int n = first; n < first + count; ++n) {
            changes->push_back(remoteChange(n, 20));
            ids.insert(changes->back().documentId);
        }
        auto *store = &repo;
        IngressBody body = [changes, store](IngressContext &ctx) -> QCoro::Task<Result<void>> {
            for (const auto &change : *changes)
                if (auto applied = co_await store->applyChangeAndAppend(ctx, change, "o1");
                    !applied)
                    co_return applied;
            co_return Result<void>{};
        };
        return runTask(repo.runIngressChunk(body, {ids.begin(), ids.end()}), 30s);
    }

    /// A local document of its own with a large field, as a local write stores it.
    Result<void> writeLocal(int n)
    {
        CrdtDocument document(
            "local_" + std::to_string(n),
            CrdtMeta{stampOf(n), stampOf(n), "e1", "u1", std::nullopt, std::nullopt}, "session");
        document.fields.set("title",
                            LwwRegister{JsonValue(nlohmann::ordered_json(titleOf(n))), stampOf(n)});
        return runTask(repo.upsertDocument(std::move(document)), 30s);
    }

    std::string integrity()
    {
        auto rows = runTask(db.customSelect("PRAGMA integrity_check"), 30s);
        if (!rows)
            return rows.failure().toString();
        std::string out;
        for (const auto &row : rows.value())
            for (const auto &value : row.values())
                out += (out.empty() ? "" : "; ") + toDisplayText(value);
        return out;
    }

    /// The stamps of every change in the log.
    std::set<std::string> loggedStamps()
    {
        std::set<std::string> stamps;
        auto changes =
            runTask(repo.getChangesSince(std::map<std::string, Hlc>{}, std::nullopt), 30s);
        EXPECT_TRUE(changes.ok()) << changes.failure().toString();
        if (changes)
            for (const auto &change : changes.value())
                stamps.insert(change.hlc.toString());
        return stamps;
    }

    static std::string toDisplayText(const SqlValue &value)
    {
        if (const auto *text = std::get_if<std::string>(&value))
            return *text;
        return "(not text)";
    }
};

/// What a writer was told had committed.
struct Acknowledged
{
    std::vector<int> remote; // change numbers
    std::vector<int> local;  // document numbers
    int failures = 0;
    std::vector<std::string> otherFailures;
};

// Chunks of the sizes the ingress uses, and smaller ones that still fit when a large one no
// longer does, each with a local write beside it; on until `failuresWanted` writes have failed
// for the full disk or one has failed otherwise, at most `rounds` rounds. `acknowledge` hears
// each round's end.
void writeUntilFull(Store &store, Acknowledged &acked, int failuresWanted, int rounds,
                    const std::function<void()> &acknowledge = {})
{
    static constexpr int sizes[] = {200, 200, 50, 7, 1};
    int next = acked.remote.empty() ? 1 : acked.remote.back() + 1;
    for (int round = 0;
         round < rounds && acked.failures < failuresWanted && acked.otherFailures.empty();
         ++round) {
        const int count = sizes[round % std::size(sizes)];
        const auto chunk = store.ingest(next, count);
        if (chunk) {
            for (int n = next; n < next + count; ++n)
                acked.remote.push_back(n);
        } else if (isDiskFull(chunk.failure())) {
            ++acked.failures;
        } else {
            acked.otherFailures.push_back(chunk.failure().toString());
        }
        next += count;
        const int localNumber = 100'000 + round + (acked.local.empty() ? 0 : acked.local.back());
        const auto local = store.writeLocal(localNumber);
        if (local)
            acked.local.push_back(localNumber);
        else if (isDiskFull(local.failure()))
            ++acked.failures;
        else
            acked.otherFailures.push_back(local.failure().toString());
        if (acknowledge)
            acknowledge();
    }
}

void expectEveryAcknowledgedWriteKept(Store &store, const Acknowledged &acked)
{
    const auto stamps = store.loggedStamps();
    int missing = 0;
    for (const int n : acked.remote)
        missing += stamps.contains(stampOf(n).toString()) ? 0 : 1;
    EXPECT_EQ(missing, 0) << "of " << acked.remote.size() << " acknowledged remote changes";
    int missingLocal = 0;
    for (const int n : acked.local) {
        auto document = runTask(store.repo.getDocument("local_" + std::to_string(n)), 30s);
        missingLocal += document.ok() && document.value().has_value() ? 0 : 1;
    }
    EXPECT_EQ(missingLocal, 0) << "of " << acked.local.size() << " acknowledged local documents";
}

class FullDiskTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv(childVariable))
            GTEST_SKIP() << "the killed writer's own process";
        std::string why;
        m_disk = SmallDisk::mount(4 * 1024 * 1024, why);
        if (!m_disk)
            GTEST_SKIP() << why;
    }

    std::unique_ptr<SmallDisk> m_disk;
};

// The disk fills while chunks and local writes go on. Each write that fails is the full disk and
// costs only its own transaction; the file stays whole, keeps what it acknowledged, and the first
// write after space returns commits.
TEST_F(FullDiskTest, AFullDiskDuringWritesCostsOnlyTheWritesThatFailed)
{
    m_disk->takeBallast(1536 * 1024);
    Store store(m_disk->path("zavro_db.sqlite"));
    Acknowledged acked;
    writeUntilFull(store, acked, 24, 400);
    ASSERT_TRUE(acked.otherFailures.empty())
        << "after " << acked.failures
        << " writes failed for the full disk: " << acked.otherFailures.front();
    ASSERT_GE(acked.failures, 24) << "the disk never filled";
    ASSERT_FALSE(acked.remote.empty());
    EXPECT_EQ(store.integrity(), "ok");
    expectEveryAcknowledgedWriteKept(store, acked);

    m_disk->release();
    const int next = acked.remote.back() + 1;
    const auto chunk = store.ingest(next, 200);
    ASSERT_TRUE(chunk.ok()) << chunk.failure().toString();
    for (int n = next; n < next + 200; ++n)
        acked.remote.push_back(n);
    ASSERT_TRUE(store.writeLocal(1).ok());
    acked.local.push_back(1);
    EXPECT_EQ(store.integrity(), "ok");
    expectEveryAcknowledgedWriteKept(store, acked);

    Store reopened(m_disk->path("zavro_db.sqlite"));
    EXPECT_EQ(reopened.integrity(), "ok");
    expectEveryAcknowledgedWriteKept(reopened, acked);
}

// A full disk before the store opens: the open fails as a full disk, and the same store opens,
// migrates and writes once space returns, with what it held before.
TEST_F(FullDiskTest, AStoreThatOpensOnAFullDiskWorksOnceSpaceReturns)
{
    Acknowledged acked;
    {
        Store store(m_disk->path("zavro_db.sqlite"));
        writeUntilFull(store, acked, 1, 3);
    }
    ASSERT_FALSE(acked.remote.empty());
    m_disk->takeBallast();

    Store existing(m_disk->path("zavro_db.sqlite"));
    const auto full = existing.ingest(50'000, 200);
    ASSERT_FALSE(full.ok());
    EXPECT_TRUE(isDiskFull(full.failure())) << full.failure().toString();
    Store fresh(m_disk->path("fresh.sqlite"));
    const auto freshWrite = fresh.writeLocal(7);
    ASSERT_FALSE(freshWrite.ok());

    m_disk->release();
    ASSERT_TRUE(existing.ingest(50'000, 200).ok());
    for (int n = 50'000; n < 50'200; ++n)
        acked.remote.push_back(n);
    EXPECT_EQ(existing.integrity(), "ok");
    expectEveryAcknowledgedWriteKept(existing, acked);
    const auto later = fresh.writeLocal(7);
    ASSERT_TRUE(later.ok()) << later.failure().toString();
    EXPECT_EQ(fresh.integrity(), "ok");
}

// A writer killed at some moment after the disk filled (after its first failed write or after
// several), in whatever its database thread was doing: the next open finds the file whole (a hot
// journal rolled back), every write the killed process was told had committed, and writes that
// commit once space returns.
TEST_F(FullDiskTest, AWriterKilledWhileTheDiskIsFullLeavesAWholeStore)
{
    struct Kill
    {
        int afterFailures;
        int afterMs;
    };
    for (const auto kill : {Kill{1, 0}, Kill{6, 7}, Kill{16, 23}}) {
        SCOPED_TRACE(testing::Message()
                     << kill.afterFailures << " failures, " << kill.afterMs << " ms");
        const auto file = m_disk->path("killed.sqlite");
        std::filesystem::remove(file);
        std::filesystem::remove(file + "-journal");
        m_disk->release();
        m_disk->takeBallast(1024 * 1024);
        QTemporaryDir outside;
        const auto ackFile = outside.filePath("acknowledged").toStdString();

        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(childVariable, QString::fromStdString(m_disk->root() + "|" + ackFile));
        environment.insert("ZAVRO_FULL_DISK_KILL",
                           QStringLiteral("%1,%2").arg(kill.afterFailures).arg(kill.afterMs));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=FullDiskChild.WritesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(10'000));
        ASSERT_TRUE(child.waitForFinished(120'000)) << child.readAll().toStdString();
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        Acknowledged acked;
        std::ifstream in(ackFile);
        for (std::string kind; in >> kind;) {
            int n = 0;
            if (!(in >> n))
                break; // the line the kill cut short
            (kind == "r" ? acked.remote : acked.local).push_back(n);
        }
        ASSERT_FALSE(acked.remote.empty());

        m_disk->release();
        Store store(file);
        EXPECT_EQ(store.integrity(), "ok");
        expectEveryAcknowledgedWriteKept(store, acked);
        const auto after = store.ingest(90'000, 200);
        EXPECT_TRUE(after.ok()) << after.failure().toString();
        EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    }
}

// The killed writer: writes into "killed.sqlite" on the disk it is given until the disk is full,
// appends each acknowledged write to the acknowledgement file as it commits, and goes on until it
// is killed a moment after the given number of writes failed for the full disk.
TEST(FullDiskChild, WritesUntilKilled)
{
    const char *given = std::getenv(childVariable);
    if (!given)
        GTEST_SKIP() << "runs only as the child of the killed-writer test";
    const std::string spec(given);
    const auto bar = spec.find('|');
    ASSERT_NE(bar, std::string::npos);
    const auto root = spec.substr(0, bar);
    std::ofstream acks(spec.substr(bar + 1));
    int killAfterFailures = 1;
    int killAfterMs = 0;
    if (const char *kill = std::getenv("ZAVRO_FULL_DISK_KILL")) {
        ASSERT_EQ(std::sscanf(kill, "%d,%d", &killAfterFailures, &killAfterMs), 2);
    }

    Store store(root + "/killed.sqlite");
    Acknowledged acked;
    std::size_t reportedRemote = 0;
    std::size_t reportedLocal = 0;
    bool armed = false;
    writeUntilFull(store, acked, 1'000'000, 100'000, [&] {
        for (; reportedRemote < acked.remote.size(); ++reportedRemote)
            acks << "r " << acked.remote[reportedRemote] << '\n';
        for (; reportedLocal < acked.local.size(); ++reportedLocal)
            acks << "l " << acked.local[reportedLocal] << '\n';
        acks.flush();
        if (acked.failures >= killAfterFailures && !armed) {
            armed = true;
            // From another thread, so the kill lands wherever the writer is: inside a chunk's
            // transaction, in a commit, or in the rollback after a full disk.
            std::thread([killAfterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
                ::kill(::getpid(), SIGKILL);
            }).detach();
        }
    });
    // Only a write that failed for another reason than the full disk stops the writer first.
    FAIL() << "the writer stopped before the kill: "
           << (acked.otherFailures.empty() ? "no more rounds" : acked.otherFailures.front());
}

} // namespace
