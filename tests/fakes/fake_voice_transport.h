/*
 * Stands in for the voice server: the requests append a line to `calls` and answer from public
 * members that a test sets beforehand. An optional failure overrides the normal answer of list,
 * create and heartbeat, while a join takes its answer from `joinScript` and falls back to
 * `joinAnswer`. Joins can also be parked on gates, which lets a test act while a join is in
 * flight.
 */
#pragma once

#include "domain/features/voice/recorder_voice_transport.h"

#include "core/async/shared_outcome.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// The voice transport in memory: joins answer from a script (or hold until released), every
/// call is recorded as "join ch-1 listen token", "heartbeat ch-1 token", ... and the test drives
/// the ready signal and the events. Answers are built as copies of the scripted members: QCoro
/// moves an lvalue of another type out of `co_return`, which would empty the script.
class FakeVoiceTransport : public RecorderVoiceTransport
{
public:
    FakeVoiceTransport() : ready(true) {}

    Stream<bool> watchReady() override { return ready.stream(); }
    Stream<VoiceEvent> events(const std::string &sessionId) override
    {
        // Subscriptions are noted here and not in `calls`. Every session shares the one
        // `eventStream`, so an event reaches listeners whichever session they named.
        eventSessions.push_back(sessionId);
        return eventStream.stream();
    }
    QCoro::Task<Result<std::vector<VoiceChannelInfo>>> listChannels(std::string sessionId) override
    {
        calls.push_back("list " + sessionId);
        if (listFailure)
            co_return Result<std::vector<VoiceChannelInfo>>(*listFailure);
        co_return Result<std::vector<VoiceChannelInfo>>(channels);
    }
    QCoro::Task<Result<VoiceChannelInfo>> createChannel(std::string sessionId,
                                                        std::string name) override
    {
        calls.push_back("create " + sessionId + " " + name);
        if (createFailure)
            co_return Result<VoiceChannelInfo>(*createFailure);
        // The new channel joins `channels`, so a later list includes it. The id is fixed, so
        // creating twice lists two channels with the same id.
        VoiceChannelInfo created{"ch-new", name, false, 0, {}};
        channels.push_back(created);
        co_return created;
    }
    QCoro::Task<Result<VoiceJoinResult>> join(std::string channelId, std::string displayName,
                                              bool listenOnly,
                                              std::optional<std::string> memberToken) override
    {
        // Recorded before any hold, so a test can see a join that is still waiting. A missing
        // token is written as "-", as in "join ch-1 Ann talk -".
        calls.push_back("join " + channelId + " " + displayName +
                        (listenOnly ? " listen" : " talk") + " " + memberToken.value_or("-"));
        if (holdJoins) {
            auto gate = std::make_shared<SharedOutcome<bool>>();
            // The gate is shared between this coroutine and the list, so it survives
            // `releaseJoins` dropping its own copy.
            heldJoins.push_back(gate);
            auto wait = SharedOutcome<bool>::wait(gate);
            co_await std::move(wait);
        }
        // The answer is picked after the hold, so a script changed while the join waits still
        // counts, and held joins consume it in the order they resume.
        Result<VoiceJoinResult> answer = joinAnswer;
        if (!joinScript.empty()) {
            answer = joinScript.front();
            joinScript.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<Result<void>> leave(std::string channelId, std::string memberToken) override
    {
        calls.push_back("leave " + channelId + " " + memberToken);
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> heartbeat(std::string channelId, std::string memberToken) override
    {
        calls.push_back("heartbeat " + channelId + " " + memberToken);
        if (heartbeatFailure)
            co_return Result<void>(*heartbeatFailure);
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> setSpeaking(std::string channelId, std::string memberToken,
                                          bool speaking) override
    {
        calls.push_back("speaking " + channelId + " " + memberToken + (speaking ? " on" : " off"));
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> sendSignal(std::string channelId, VoiceSignalKind kind,
                                         std::string memberToken, std::string payload,
                                         std::string to) override
    {
        // The record keeps just the kind and the addressee, as in "signal ", the kind's name and
        // "peer-a"; channel, token and payload are dropped.
        calls.push_back(std::string("signal ") + voiceSignalKindName(kind) + " " + to);
        (void)channelId;
        (void)memberToken;
        (void)payload;
        co_return Result<void>();
    }

    void releaseJoins()
    {
        // The list is emptied before any gate completes: a resumed join may lead to another one,
        // which then parks in the fresh list and does not disturb this loop. `holdJoins` stays as
        // it was.
        auto held = std::move(heldJoins);
        heldJoins.clear();
        for (auto &gate : held)
            gate->complete(true);
    }
    /// The calls whose text starts with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string &prefix) const
    {
        // Matching is on plain text: "join ch-1" also finds "join ch-10 ...", so end the prefix
        // with a space to select one channel.
        std::vector<std::string> out;
        for (const auto &call : calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    BehaviorSubject<bool> ready;
    StreamController<VoiceEvent> eventStream;
    std::vector<std::string> eventSessions;
    std::vector<std::string> calls;
    std::vector<VoiceChannelInfo> channels;
    std::optional<Failure> listFailure;
    std::optional<Failure> createFailure;
    std::optional<Failure> heartbeatFailure;
    Result<VoiceJoinResult> joinAnswer = VoiceJoinResult{
        "peer-b", "token-1", {{"peer-a", "Ann", false}, {"peer-b", "Ben", false}}, 3};
    std::deque<Result<VoiceJoinResult>> joinScript;
    // Read once when a join starts; clearing it does not free joins already waiting.
    bool holdJoins = false;
    std::vector<std::shared_ptr<SharedOutcome<bool>>> heldJoins;
};

} // namespace zavro::test
