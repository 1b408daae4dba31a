#pragma once

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "crdt/changes/change_entry.h"
#include "crdt/json/json_value.h"
#include "tests/fakes/fake_http_peer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// What the tests of the box and the cloud sync clients share: ready answers for the clients'
/// providers, this device's changes, and the log lines of the running test.
namespace sync_client {

template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

inline QCoro::Task<> done()
{
    co_return;
}

inline Hlc stamp(std::int64_t millis, std::string node = "node_me")
{
    return Hlc{millis, 0, std::move(node)};
}

/// This device's title change of a document at `millis`, the title `fill` characters long.
inline ChangeEntry titleChange(std::int64_t millis, const std::string &documentId,
                               const std::string &documentType, std::size_t fill = 1)
{
    const auto hlc = stamp(millis);
    return ChangeEntry{
        .hlc = hlc,
        .createdAt = stamp(1),
        .ownerId = "u1",
        .documentId = documentId,
        .documentType = documentType,
        .operation = FieldSetOperation{
            "title", JsonValue(nlohmann::ordered_json(std::string(fill, 'x'))), hlc}};
}

/// `count` title changes of the documents "d0", "d1", … from 100 ms on.
inline std::vector<ChangeEntry> titleChanges(int count, const std::string &documentType)
{
    std::vector<ChangeEntry> list;
    for (int i = 0; i < count; ++i)
        list.push_back(titleChange(100 + i, "d" + std::to_string(i), documentType));
    return list;
}

/// The header names the client chose, in the order sent, without those Qt adds itself.
inline std::vector<std::string> ownHeaders(const RecordedRequest &request)
{
    std::vector<std::string> names;
    for (const auto &name : request.headerOrder)
        if (name != "host" && name != "content-length" && name != "connection" &&
            name != "accept-encoding" && name != "accept-language" && name != "user-agent")
            names.push_back(name);
    return names;
}

} // namespace sync_client

/// A sync client test on the test's timers that sees the lines logged while it runs: the hub's
/// own history is shared by the whole process and capped.
class SyncClientTest : public ::testing::Test
{
protected:
    /// Whether a line logged during this test, or the error it carries, holds `part`.
    bool logged(const std::string &part) const
    {
        return std::any_of(m_logLines.begin(), m_logLines.end(), [&](const std::string &line) {
            return line.find(part) != std::string::npos;
        });
    }

    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();

private:
    std::vector<std::string> m_logLines;
    Subscription m_logWatch = LogHub::instance().records().listen([this](const LogRecord &record) {
        m_logLines.push_back(record.message);
        if (record.exception)
            m_logLines.push_back(record.exception->text);
    });
};

} // namespace zavro::test
