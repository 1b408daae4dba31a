/*
 * Writes, rotates, reads and clears a small text log below a temporary directory. The fixture's
 * log has a fixed clock, so appended lines share one timestamp, and an error callback that only
 * counts. Several tests plant the current file or its ".old" generation by hand and then let the
 * next append or read act on it. Size decides when the log rotates, and a link or directory found
 * at its path is replaced.
 */
#include "core/disk/boot_recovery_log.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace zavro;
using namespace std::chrono;

namespace {

class BootRecoveryLogTest : public testing::Test
{
protected:
    std::string path(const char *name) const { return m_dir.path().toStdString() + "/" + name; }
    // The "support" directory is not created here: append makes it when needed, and tests that
    // plant files create it first. The callback holds this, so the log must not outlive the
    // fixture. The clock's 1709287200123 ms is 2024-03-01T10:00:00.123Z.
    BootRecoveryLog log()
    {
        return BootRecoveryLog::inDirectory(
            m_dir.path().toStdString() + "/support", [this](std::exception_ptr) { ++m_errors; },
            [] { return system_clock::time_point(milliseconds(1709287200123)); });
    }
    QTemporaryDir m_dir;
    int m_errors = 0;
};

} // namespace

TEST_F(BootRecoveryLogTest, AppendsTimedLinesInCallOrderWithoutSecrets)
{
    auto boot = log();
    // No file gives nullopt, unlike an empty file, which gives an empty list.
    EXPECT_EQ(boot.readAll(), std::nullopt);
    boot.append("disk_full reason=pre_flight free=5B");
    // On writing, the URL loses its user info and query, and the password's value is replaced.
    boot.append("init_disk_full kind=SqliteException msg=open https://u:pw@h/x?token=t password=p");
    const auto entries = boot.readAll();
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(
        *entries,
        (std::vector<std::string>{
            "2024-03-01T10:00:00.123Z disk_full reason=pre_flight free=5B",
            "2024-03-01T10:00:00.123Z init_disk_full kind=SqliteException msg=open https://h/x "
            "password=[REDACTED]",
        }));
    EXPECT_TRUE(boot.hasEntries());
}

TEST_F(BootRecoveryLogTest, RotatesAtItsSizeKeepingOneOlderGeneration)
{
    auto boot = log();
    std::filesystem::create_directories(path("support"));
    std::ofstream(path("support/boot_recovery.log.old")) << "older\n";
    // 102399 characters and a newline make 102400 bytes, exactly the size at which append rotates.
    // The full file replaces the planted "older" one, and the new entry starts a fresh file.
    std::ofstream(path("support/boot_recovery.log")) << std::string(102399, 'x') << "\n";
    boot.append("next");
    EXPECT_EQ(std::filesystem::file_size(path("support/boot_recovery.log.old")), 102400u);
    EXPECT_EQ(*boot.readAll(), std::vector<std::string>{"2024-03-01T10:00:00.123Z next"});

    // One byte below the limit. The size is checked before the write, so the 31 bytes of the new
    // line still go into this file and take it to 102430.
    std::ofstream(path("support/boot_recovery.log"), std::ios::trunc)
        << std::string(102398, 'x') << "\n";
    boot.append("under");
    // 102399 bytes: not rotated yet, the older generation is still the first one.
    EXPECT_GT(std::filesystem::file_size(path("support/boot_recovery.log")), 102400u);
    EXPECT_EQ(std::filesystem::file_size(path("support/boot_recovery.log.old")), 102400u);
    EXPECT_EQ(boot.readAll()->back(), "2024-03-01T10:00:00.123Z under");
}

TEST_F(BootRecoveryLogTest, ReadsNonEmptyLinesAndClearsBothFiles)
{
    auto boot = log();
    std::filesystem::create_directories(path("support"));
    std::ofstream(path("support/boot_recovery.log")) << "";
    EXPECT_EQ(boot.readAll(), std::vector<std::string>{});
    EXPECT_FALSE(boot.hasEntries());
    std::ofstream(path("support/boot_recovery.log")) << "a\n\nb\n";
    std::ofstream(path("support/boot_recovery.log.old")) << "c\n";
    // Blank lines are dropped, and "c" is absent because readAll leaves the older generation out.
    EXPECT_EQ(boot.readAll(), (std::vector<std::string>{"a", "b"}));
    boot.clear();
    EXPECT_FALSE(std::filesystem::exists(path("support/boot_recovery.log")));
    EXPECT_FALSE(std::filesystem::exists(path("support/boot_recovery.log.old")));
    // Clearing when both files are already gone is not an error, as the count below shows.
    boot.clear();
    EXPECT_EQ(m_errors, 0);
}

TEST_F(BootRecoveryLogTest, ALinkAtItsPathIsReplacedAndItsTargetLeftAlone)
{
    auto boot = log();
    std::filesystem::create_directories(path("support"));
    const std::string target = path("target.txt");
    std::ofstream(target) << "someone else's file\n";
    std::filesystem::create_symlink(target, path("support/boot_recovery.log"));

    EXPECT_FALSE(boot.hasEntries());
    EXPECT_EQ(boot.readAll(), std::nullopt); // not read through the link, and the link is gone
    // create_symlink throws if the path exists, so this line also proves that readAll removed the
    // first link.
    std::filesystem::create_symlink(target, path("support/boot_recovery.log"));
    boot.append("disk_full reason=pre_flight");

    // The appended line must have gone into a new file, not through the link into this one.
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's file\n");
    EXPECT_FALSE(std::filesystem::is_symlink(path("support/boot_recovery.log")));
    EXPECT_EQ(boot.readAll(),
              std::vector<std::string>{"2024-03-01T10:00:00.123Z disk_full reason=pre_flight"});

    // A directory in its place is replaced the same way.
    boot.clear();
    std::filesystem::create_directory(path("support/boot_recovery.log"));
    boot.append("again");
    EXPECT_EQ(boot.readAll(), std::vector<std::string>{"2024-03-01T10:00:00.123Z again"});
    EXPECT_EQ(m_errors, 0);
}

TEST_F(BootRecoveryLogTest, AHugeLogIsReadOnlyFromItsTailAndThenRotated)
{
    auto boot = log();
    std::filesystem::create_directories(path("support"));
    {
        std::ofstream out(path("support/boot_recovery.log"), std::ios::binary);
        // 100 bytes a line: 500,000 of them make 50,000,000 bytes, and the last entry adds 11,
        // which gives the file size checked at the end.
        const std::string line = std::string(99, 'x') + "\n";
        for (int i = 0; i < 500'000; ++i) // 50 MB
            out << line;
        out << "last entry\n";
    }
    const auto entries = boot.readAll();
    ASSERT_TRUE(entries.has_value());
    std::size_t bytes = 0;
    // Adds one for each newline, which the entries no longer contain, to compare with bytes in the
    // file.
    for (const auto &entry : *entries)
        bytes += entry.size() + 1;
    EXPECT_LE(bytes, BootRecoveryLog::rotationBytes);
    // The allowance of 200 bytes covers the line cut by the start of the tail, which is dropped
    // and is at most 100 bytes long.
    EXPECT_GT(bytes, BootRecoveryLog::rotationBytes - 200); // whole lines of the tail only
    // A cut line would be shorter than 99 characters.
    EXPECT_EQ(entries->front(), std::string(99, 'x'));
    EXPECT_EQ(entries->back(), "last entry");

    boot.append("next");
    EXPECT_EQ(*boot.readAll(), std::vector<std::string>{"2024-03-01T10:00:00.123Z next"});
    // Reading took just the tail, but rotation keeps the whole file.
    EXPECT_EQ(std::filesystem::file_size(path("support/boot_recovery.log.old")), 50'000'011u);
    EXPECT_EQ(m_errors, 0);
}
