#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace zavro::test {

/// A file system that really fills: a tmpfs of its own, mounted on a folder for the test and
/// detached when the object goes. Only a process that may mount (root, as the tests run in CI)
/// gets one; elsewhere the test skips with the reason.
class SmallDisk
{
public:
    /// A tmpfs of `bytes` on a new temporary folder, or on `at` (made when missing). Null, with
    /// the reason in `why`, where this process may not mount.
    static std::unique_ptr<SmallDisk> mount(std::size_t bytes, std::string &why,
                                            const std::string &at = {})
    {
        auto disk = std::unique_ptr<SmallDisk>(new SmallDisk);
        if (at.empty()) {
            disk->m_dir = std::make_unique<QTemporaryDir>();
            if (!disk->m_dir->isValid()) {
                why = "no temporary folder";
                return nullptr;
            }
            disk->m_root = disk->m_dir->path().toStdString();
        } else {
            std::error_code error;
            std::filesystem::create_directories(at, error);
            disk->m_root = at;
        }
        const auto options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", disk->m_root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    options.c_str()) != 0) {
            why = std::string("cannot mount a small file system here: ") + std::strerror(errno);
            return nullptr;
        }
        disk->m_mounted = true;
        return disk;
    }

    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_root.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    const std::string &root() const { return m_root; }
    std::string path(const std::string &name) const { return m_root + "/" + name; }

    /// Takes `bytes` of the disk with a ballast file that `release` gives back; 0 takes all that
    /// is left.
    void takeBallast(std::size_t bytes = 0)
    {
        const int fd = ::open(ballast().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'b');
        std::size_t written = 0;
        while (bytes == 0 || written < bytes) {
            const auto n = ::write(fd, block.data(), block.size());
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
        ASSERT_GT(written, 0U);
    }

    /// Fills the disk and gives `bytes` of it back: what is left for the next writes.
    void leaveFree(std::size_t bytes)
    {
        ASSERT_NO_FATAL_FAILURE(takeBallast());
        struct stat info
        {
        };
        ASSERT_EQ(::stat(ballast().c_str(), &info), 0);
        const auto size = static_cast<std::size_t>(info.st_size);
        ASSERT_EQ(
            ::truncate(ballast().c_str(), static_cast<off_t>(size > bytes ? size - bytes : 0)), 0);
    }

    void release()
    {
        std::error_code error;
        std::filesystem::remove(ballast(), error);
    }

private:
    SmallDisk() = default;
    std::string ballast() const { return path(".ballast"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_root;
    bool m_mounted = false;
};

} // namespace zavro::test
