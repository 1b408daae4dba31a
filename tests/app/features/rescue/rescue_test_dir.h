#pragma once

#include "core/disk/boot_recovery_log.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// A data directory in a temporary folder, with its boot recovery log.
class RescueTestDir : public testing::Test
{
protected:
    std::filesystem::path root() const { return m_dir.path().toStdString(); }
    std::string data() const { return (root() / "data").string(); }

    /// Writes a file of `bytes` bytes under the data directory, creating its folders.
    void file(const std::string &relative, std::size_t bytes)
    {
        const auto path = std::filesystem::path(data()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    bool exists(const std::string &relative) const
    {
        return std::filesystem::exists(std::filesystem::path(data()) / relative);
    }

    /// The messages of the recovery log, without their time stamps.
    std::vector<std::string> recoveryLines() const
    {
        std::vector<std::string> messages;
        for (const auto &line : m_log->readAll().value_or(std::vector<std::string>{}))
            messages.push_back(line.substr(line.find(' ') + 1));
        return messages;
    }

    std::vector<std::exception_ptr> m_errors;
    QTemporaryDir m_dir;
    // The recovery log lives beside the data directory, so that the actions cannot touch it and
    // its own lines stay readable after a reset.
    std::shared_ptr<BootRecoveryLog> m_log =
        std::make_shared<BootRecoveryLog>((root() / "boot_recovery.log").string(),
                                          [this](std::exception_ptr e) { m_errors.push_back(e); });
};

} // namespace zavro::test
