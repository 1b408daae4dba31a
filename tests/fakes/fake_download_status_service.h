/*
 * Keeps download marks, their origins and the disk facts in public maps that the test fills and
 * the overridden calls read or change. Marking and segment listing can each be parked: the call
 * stores a gate in a private list and waits until the matching release completes it. The call
 * lists show what was asked, even if it is still held or failed, whereas decisions and origins
 * show what took effect.
 */
#pragma once

#include "core/async/shared_outcome.h"
#include "domain/features/downloads/download_status_service.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro::test {

/// Marks and on-disk facts the test sets. Marking can be held (`holdMarks`) until the test
/// releases it, to let something overtake a start; `failMarks` makes it fail.
class FakeDownloadStatusService final : public DownloadStatusService
{
public:
    // A missing id is undecided, true is marked, false is unmarked. getSessionDownloadDecision
    // tells the three apart; isSessionMarkedForDownload answers false for both missing and false.
    std::map<std::string, bool> decisions;
    std::map<std::string, DownloadOrigin> origins;
    /// Per media id: what lies on disk.
    std::map<std::string, std::set<std::string>> downloaded;
    std::map<std::string, std::set<std::string>> invalid;
    std::map<std::string, std::int64_t> bytes;
    bool holdMarks = false;
    /// Holds every segment listing until `releaseListings`, so a caller is seen mid-walk.
    bool holdListings = false;
    // Stays set until the test clears it, so each marking that gets past its gate fails meanwhile.
    std::optional<Failure> failMarks;
    std::vector<std::pair<std::string, DownloadOrigin>> markCalls;
    std::vector<std::string> unmarkCalls;

    /// Lets every held marking finish.
    void releaseMarks()
    {
        // Moved out first, so a marking that starts while the gates complete queues in the emptied
        // list and not in the one being walked. holdMarks is left as it is: while it is true,
        // later markings wait again.
        auto held = std::move(m_held);
        for (auto &gate : held)
            gate->complete(true);
    }

    /// Lets every held segment listing finish.
    void releaseListings()
    {
        // Cleared before the gates complete, so a walk that resumes can list its next media
        // without being held again.
        holdListings = false;
        auto held = std::move(m_heldListings);
        for (auto &gate : held)
            gate->complete(true);
    }
    std::size_t heldListings() const { return m_heldListings.size(); }

    QCoro::Task<Result<void>> markSessionForDownload(std::string sessionId,
                                                     DownloadOrigin origin) override
    {
        markCalls.emplace_back(sessionId, origin);
        if (holdMarks) {
            auto gate = std::make_shared<SharedOutcome<bool>>();
            m_held.push_back(gate);
            auto waiting = SharedOutcome<bool>::wait(gate);
            co_await std::move(waiting);
        }
        // Checked after the wait, so a failure set during the hold applies. The call then stays in
        // markCalls, but decisions and origins are unchanged.
        if (failMarks) {
            Failure failure = *failMarks;
            co_return failure;
        }
        decisions[sessionId] = true;
        origins[sessionId] = origin;
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> unmarkSessionForDownload(std::string sessionId) override
    {
        unmarkCalls.push_back(sessionId);
        // Only a session with a decision turns false; an undecided one stays undecided.
        if (decisions.count(sessionId))
            decisions[sessionId] = false;
        origins.erase(sessionId);
        co_return Result<void>{};
    }
    QCoro::Task<Result<bool>> isSessionMarkedForDownload(std::string sessionId) override
    {
        // The count check comes first because operator[] would insert false and make an undecided
        // session look decided.
        const bool marked = decisions.count(sessionId) && decisions[sessionId];
        co_return marked;
    }
    QCoro::Task<Result<std::optional<bool>>>
    getSessionDownloadDecision(std::string sessionId) override
    {
        std::optional<bool> decision;
        if (decisions.count(sessionId))
            decision = decisions[sessionId];
        co_return decision;
    }
    QCoro::Task<void> clearAllSessionSettings() override
    {
        decisions.clear();
        co_return;
    }
    QCoro::Task<Result<std::int64_t>> getDownloadedBytes(std::string, std::string mediaId) override
    {
        // Disk facts are keyed by media id alone, the session id is ignored, and an unknown media
        // has 0 bytes.
        const std::int64_t value = bytes.count(mediaId) ? bytes[mediaId] : 0;
        co_return value;
    }
    QCoro::Task<Result<std::set<std::string>>>
    getDownloadedSegmentFilenames(std::string, std::string mediaId) override
    {
        if (holdListings) {
            auto gate = std::make_shared<SharedOutcome<bool>>();
            m_heldListings.push_back(gate);
            auto waiting = SharedOutcome<bool>::wait(gate);
            co_await std::move(waiting);
        }
        // Read after the wait, so a held listing reports what the test has set by the time of
        // release. An unknown media yields an empty set.
        std::set<std::string> names = downloaded[mediaId];
        co_return names;
    }
    QCoro::Task<Result<std::set<std::string>>>
    getInvalidSegmentFilenames(std::string, std::string mediaId) override
    {
        std::set<std::string> names = invalid[mediaId];
        co_return names;
    }

private:
    std::vector<std::shared_ptr<SharedOutcome<bool>>> m_held;
    std::vector<std::shared_ptr<SharedOutcome<bool>>> m_heldListings;
};

} // namespace zavro::test
