#pragma once

#include "app/features/storage/storage_cubit.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// The download use cases over a list in memory. Every watch hands out the list as it is at
/// that moment, as the documents' watch does; a deletion changes the list and the total but
/// emits nothing, like a deletion of files alone.
class FakeLocalStorage : public std::enable_shared_from_this<FakeLocalStorage>
{
public:
    std::vector<LocalSessionEntry> entries;
    std::int64_t total = 0;
    bool totalFails = false;
    std::vector<std::string> deleted;
    int deleteAllCalls = 0;
    int watches = 0;

    StorageServices services()
    {
        StorageServices services;
        auto self = shared_from_this();
        services.watchDownloads = [self] { return self->watch(); };
        services.totalBytes = [self] { return self->totalBytes(); };
        services.deleteSession = [self](std::string id) { return self->deleteSession(id); };
        services.deleteAll = [self] { return self->deleteAllDownloads(); };
        return services;
    }
    Stream<Result<std::vector<LocalSessionEntry>>> watch()
    {
        ++watches;
        m_subjects.push_back(
            std::make_shared<BehaviorSubject<Result<std::vector<LocalSessionEntry>>>>(
                Result<std::vector<LocalSessionEntry>>(entries)));
        return m_subjects.back()->stream();
    }
    /// A result on every watch handed out so far.
    void publish(Result<std::vector<LocalSessionEntry>> result)
    {
        for (const auto &subject : m_subjects)
            subject->add(result);
    }
    QCoro::Task<Result<std::int64_t>> totalBytes()
    {
        if (totalFails)
            co_return Failure::unknown("Cannot list media_downloads");
        co_return total;
    }
    QCoro::Task<Result<void>> deleteSession(std::string id)
    {
        auto keep = shared_from_this();
        if (const auto gate = m_gate) {
            auto released = gate->future();
            co_await released;
        }
        deleted.push_back(id);
        std::erase_if(entries, [&](const LocalSessionEntry &e) {
            if (e.sessionId != id)
                return false;
            total -= e.totalBytes;
            return true;
        });
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> deleteAllDownloads()
    {
        ++deleteAllCalls;
        entries.clear();
        total = 0;
        co_return Result<void>{};
    }
    void hold()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void release()
    {
        if (const auto gate = std::exchange(m_gate, nullptr))
            gate->finish();
    }

private:
    std::shared_ptr<QPromise<void>> m_gate;
    std::vector<std::shared_ptr<BehaviorSubject<Result<std::vector<LocalSessionEntry>>>>>
        m_subjects;
};

} // namespace zavro::test
