#pragma once

#include "data/repositories/box/connectivity_repo_impl.h"

#include "core/stream/stream.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace zavro::test {

/// The operating system's connectivity, as the test steers it: `now` answers the current kinds,
/// and every subscription gets a change stream of its own; `change` speaks on all of them, `fail`
/// fails the latest.
class FakeConnectivitySource final : public ConnectivitySource
{
public:
    explicit FakeConnectivitySource(std::vector<ConnectionKind> kinds = {ConnectionKind::Wifi})
        : now(std::move(kinds))
    {}

    Stream<std::vector<ConnectionKind>> changes() override
    {
        ++subscriptions;
        m_changes.push_back(std::make_unique<StreamController<std::vector<ConnectionKind>>>());
        return m_changes.back()->stream();
    }
    QCoro::Task<Result<std::vector<ConnectionKind>>> current() override
    {
        auto kinds = now;
        co_return kinds;
    }

    /// The platform reports `kinds` to every subscriber.
    void change(const std::vector<ConnectionKind> &kinds)
    {
        now = kinds;
        for (const auto &changes : m_changes)
            changes->add(kinds);
    }
    /// The latest subscription's stream fails.
    void fail()
    {
        if (!m_changes.empty())
            m_changes.back()->addError(std::make_exception_ptr(std::runtime_error("gone")));
    }

    /// What `current` answers.
    std::vector<ConnectionKind> now;
    int subscriptions = 0;

private:
    std::vector<std::unique_ptr<StreamController<std::vector<ConnectionKind>>>> m_changes;
};

} // namespace zavro::test
