/*
 * Serves borrowed live streams, box resolving and Wi-Fi joining from memory. The repository keeps
 * one flat list of refs: reads filter it by own session, while save and remove change it and then
 * publish that session's part to its subject, if it has been watched. The resolver and the Wi-Fi
 * service record their arguments and give a preset answer that stays until the test changes it.
 */
#pragma once

#include "domain/features/sharing/guest_live_ref_repository.h"
#include "domain/features/sharing/wifi_join_service.h"

#include "core/stream/stream.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace zavro::test {

/// Borrowed live streams in memory; a session's watch replays its list and follows every change.
class FakeGuestLiveRefRepository final : public GuestLiveRefRepository
{
public:
    // A test may fill this directly, but such a change reaches watchers only with the next publish
    // for their session.
    std::vector<GuestLiveRef> refs;
    /// The next save fails with this.
    std::optional<Failure> failSave;

    QCoro::Task<Result<std::vector<GuestLiveRef>>> getAll() override
    {
        // The local copy is what co_return may move from, so refs itself keeps its content.
        std::vector<GuestLiveRef> copy = refs;
        co_return copy;
    }
    QCoro::Task<Result<std::vector<GuestLiveRef>>> getForSession(std::string ownSessionId) override
    {
        std::vector<GuestLiveRef> copy = of(ownSessionId);
        co_return copy;
    }
    Stream<std::vector<GuestLiveRef>> watchForSession(std::string ownSessionId) override
    {
        // The first watch creates the subject and seeds it with the current list, so even a
        // session without refs has a first value, an empty list. Later watches share the same
        // subject.
        auto &subject = m_subjects[ownSessionId];
        if (!subject.hasValue())
            subject.add(of(ownSessionId));
        return subject.stream();
    }
    QCoro::Task<Result<void>> save(GuestLiveRef ref) override
    {
        // Works once: it is cleared before answering, so a retry succeeds. The failed save leaves
        // refs as they were.
        if (failSave) {
            auto failure = *failSave;
            failSave.reset();
            co_return failure;
        }
        // Box host, box session and own session together form the key. Erasing first makes save a
        // replacement: saving the same ref twice leaves one entry, at the end of the list.
        erase(ref.boxHost, ref.boxSessionId, ref.ownSessionId);
        refs.push_back(ref);
        publish(ref.ownSessionId);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(std::string boxHost, std::string boxSessionId,
                                     std::string ownSessionId) override
    {
        erase(boxHost, boxSessionId, ownSessionId);
        // Publishes even when no ref matched, so a watcher may get an unchanged list.
        publish(ownSessionId);
        co_return Result<void>{};
    }
    QCoro::Task<Result<std::int64_t>>
    removeStale(std::chrono::system_clock::time_point now) override
    {
        const auto before = refs.size();
        // The comparison is strict. If staleAfter were ten minutes and now 12:00, a ref last seen
        // at 11:49 would go and one from 11:50 would stay. The answer is the number removed.
        std::erase_if(refs, [&](const GuestLiveRef &r) { return r.lastSeenAt < now - staleAfter; });
        co_return std::int64_t(before - refs.size());
    }

private:
    std::vector<GuestLiveRef> of(const std::string &ownSessionId) const
    {
        std::vector<GuestLiveRef> mine;
        for (const auto &r : refs)
            if (r.ownSessionId == ownSessionId)
                mine.push_back(r);
        return mine;
    }
    void erase(const std::string &box, const std::string &boxSession, const std::string &own)
    {
        std::erase_if(refs, [&](const GuestLiveRef &r) {
            return r.boxHost == box && r.boxSessionId == boxSession && r.ownSessionId == own;
        });
    }
    void publish(const std::string &ownSessionId)
    {
        // Looked up with find, since operator[] would create a subject for a session nobody
        // watches.
        const auto found = m_subjects.find(ownSessionId);
        if (found != m_subjects.end())
            found->second.add(of(ownSessionId));
    }

    std::map<std::string, BehaviorSubject<std::vector<GuestLiveRef>>> m_subjects;
};

/// Answers every resolve with the scripted result and keeps what it was asked.
class FakeGuestBoxResolver final : public GuestBoxResolver
{
public:
    // Until a test sets another answer, each resolve fails with a network failure.
    Result<GuestLiveStream> answer = Failure::network("no route");
    std::vector<std::tuple<std::string, std::string, std::string>> asked;

    QCoro::Task<Result<GuestLiveStream>> resolve(std::string boxHost, std::string boxSessionId,
                                                 std::string guestKey) override
    {
        asked.emplace_back(boxHost, boxSessionId, guestKey);
        Result<GuestLiveStream> copy = answer;
        co_return copy;
    }
};

/// The platform's Wi-Fi join as a test steers it; keeps what it was asked.
class FakeWifiJoinService final : public WifiJoinService
{
public:
    WifiJoinOutcome answer = WifiJoinOutcome::unsupported;
    std::vector<std::pair<std::string, std::string>> joins;
    std::vector<std::string> leaves;

    QCoro::Task<WifiJoinResult> join(std::string ssid, std::string passphrase) override
    {
        // The request is kept whatever the answer is, so a test can also check joins that were
        // refused.
        joins.emplace_back(std::move(ssid), std::move(passphrase));
        co_return WifiJoinResult{answer, std::nullopt};
    }
    QCoro::Task<> leave(std::string ssid) override
    {
        leaves.push_back(std::move(ssid));
        co_return;
    }
};

} // namespace zavro::test
