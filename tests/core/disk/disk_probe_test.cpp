#include "core/disk/disk_probe.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

using namespace zavro;

TEST(DiskProbe, ReadsTheAvailableColumnOfDfOutput)
{
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        {"Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/sda1 100 50 1000 5% /\n",
         1024000},
        {"Filesystem 1024-blocks Used Available Capacity Mounted on", std::nullopt},
        {"Filesystem 1024-blocks Used Available\n/dev/sda1 100 50\n", std::nullopt},
        {"Filesystem 1024-blocks Used Available\n/dev/sda1 100 50 lots 5% /\n", std::nullopt},
        {"Filesystem 1024-blocks Used Available\n  /dev/sda1\t100   50  7 5% /  \n", 7168},
        {"", std::nullopt},
    };
    for (const auto &[output, bytes] : cases) {
        SCOPED_TRACE(output);
        EXPECT_EQ(DiskProbe::parseDfAvailableBytes(output), bytes);
    }
}

TEST(DiskProbe, PassesTheStartupCheckFromOneHundredMebibytesOrWhenUnknown)
{
    EXPECT_FALSE(DiskProbe::passesStartupCheck(50 * 1024 * 1024));
    EXPECT_FALSE(DiskProbe::passesStartupCheck(104857599));
    EXPECT_TRUE(DiskProbe::passesStartupCheck(104857600));
    EXPECT_TRUE(DiskProbe::passesStartupCheck(std::nullopt));
}

TEST(DiskProbe, KnowsTheFreeSpaceOnlyForAPathThatExists)
{
    QTemporaryDir dir;
    const auto free = DiskProbe::freeBytesFor(dir.path().toStdString());
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0);
    EXPECT_EQ(DiskProbe::freeBytesFor(dir.path().toStdString() + "/missing"), std::nullopt);
}

TEST(DiskProbe, CountsOnlyOutOfSpaceAsAFullDisk)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        bool full;
    };
    const Case cases[] = {
        {"ENOSPC",
         std::make_exception_ptr(
             fs::filesystem_error("write", std::error_code(ENOSPC, std::generic_category()))),
         true},
        {"ENOSPC system",
         std::make_exception_ptr(std::system_error(ENOSPC, std::system_category())), true},
        {"EACCES",
         std::make_exception_ptr(
             fs::filesystem_error("write", std::error_code(EACCES, std::generic_category()))),
         false},
        {"ENOTEMPTY",
         std::make_exception_ptr(std::system_error(ENOTEMPTY, std::generic_category())), false},
        {"EDQUOT", std::make_exception_ptr(std::system_error(EDQUOT, std::generic_category())),
         false},
        {"SQLITE_FULL", std::make_exception_ptr(std::runtime_error("SQLITE_FULL: insert failed")),
         true},
        {"full text", std::make_exception_ptr(std::runtime_error("database or disk is full")),
         true},
        {"code 13",
         std::make_exception_ptr(std::runtime_error("SqliteException(13): write failed")), true},
        {"code 778",
         std::make_exception_ptr(std::runtime_error("SqliteException(778): disk I/O error")),
         false},
        {"IOERR name", std::make_exception_ptr(std::runtime_error("SQLITE_IOERR_WRITE")), false},
        {"code 5",
         std::make_exception_ptr(std::runtime_error("SqliteException(5): database is locked")),
         false},
        {"no code", std::make_exception_ptr(std::runtime_error("SqliteException: odd")), false},
        {"13 elsewhere", std::make_exception_ptr(std::runtime_error("retry (13)")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception &e) {
            EXPECT_EQ(DiskProbe::isDiskFull(e), c.full);
            EXPECT_EQ(DiskProbe::storageFailure(e).kind() == FailureKind::DiskNearFull, c.full);
        }
    }
}
