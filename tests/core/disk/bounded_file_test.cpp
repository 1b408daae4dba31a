#include "core/disk/bounded_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace zavro;
namespace fs = std::filesystem;

namespace {

class BoundedFileTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    fs::path path(const char *name) const { return fs::path(m_dir.path().toStdString()) / name; }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(BoundedFileTest, ReturnsAFileWithinItsLimitAndRefusesEveryOtherWithItsReason)
{
    constexpr std::uintmax_t gibibyte = std::uintmax_t{1} << 30;
    struct Case
    {
        const char *name;
        enum { Bytes, Sparse, Directory, Pipe, Missing } what;
        std::string bytes;
        std::size_t limit;
        std::optional<std::string> content;
        std::optional<FailureKind> failure;
    };
    const std::string ten = "0123456789";
    const Case cases[] = {
        {"within the limit, every byte kept", Case::Bytes, std::string("a\0b\xff\n", 5), 10,
         std::string("a\0b\xff\n", 5), std::nullopt},
        {"exactly at the limit", Case::Bytes, ten, 10, ten, std::nullopt},
        {"empty at a limit of nothing", Case::Bytes, "", 0, "", std::nullopt},
        {"one byte over the limit", Case::Bytes, ten + "!", 10, std::nullopt,
         FailureKind::Decoding},
        // Measured on the open file and refused before a byte is read: no gibibyte is allocated.
        {"a sparse gibibyte", Case::Sparse, "", std::size_t{64} << 20, std::nullopt,
         FailureKind::Decoding},
        {"missing", Case::Missing, "", 10, std::nullopt, FailureKind::NotFound},
        {"a directory", Case::Directory, "", 10, std::nullopt, FailureKind::Unknown},
        // Opening a pipe nobody writes to would wait forever.
        {"a named pipe", Case::Pipe, "", 10, std::nullopt, FailureKind::Unknown},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = path(("case-" + std::to_string(index++)).c_str());
        switch (c.what) {
        case Case::Bytes: std::ofstream(file, std::ios::binary) << c.bytes; break;
        case Case::Sparse:
            std::ofstream(file, std::ios::binary) << ten;
            fs::resize_file(file, gibibyte);
            break;
        case Case::Directory: fs::create_directory(file); break;
        case Case::Pipe: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
        case Case::Missing: break;
        }
        const auto read = BoundedFile::read(file, c.limit);
        EXPECT_EQ(read.valueOrNull(), c.content);
        if (!c.failure)
            continue;
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.failure().kind(), *c.failure);
        const auto message = read.failure().message().value_or("");
        EXPECT_NE(message.find(file.filename().string()), std::string::npos) << message;
        EXPECT_EQ(message.find(m_dir.path().toStdString()), std::string::npos) << message;
        if (c.failure == FailureKind::Decoding) {
            EXPECT_NE(message.find(std::to_string(c.limit)), std::string::npos) << message;
        }
    }
}

TEST_F(BoundedFileTest, AFileHoldingMoreThanItsMeasuredSizeIsStillBounded)
{
    // Files under /proc measure 0 bytes and hold more, as a file that grows between the measure
    // and the read does: only the bytes read count.
    const fs::path status = "/proc/self/status";
    std::error_code error;
    if (!fs::exists(status, error) || fs::file_size(status, error) != 0)
        GTEST_SKIP() << "no file here measures less than it holds";
    const auto whole = BoundedFile::read(status, std::size_t{1} << 20);
    ASSERT_TRUE(whole.ok());
    ASSERT_GT(whole->size(), 16u);
    EXPECT_TRUE(BoundedFile::read(status, whole->size() + 64).ok());
    const auto cut = BoundedFile::read(status, 16);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.failure().kind(), FailureKind::Decoding);
}
