/*
 * Turns a scanned opponent code into one of five outcomes. The box's answer is judged first: a
 * stream, a rejected key and a missing session each have their own outcome. Only for other
 * failures does the Wi-Fi result count, to tell a silent box from a network still to be joined.
 * The two outcomes that carry a reference pass through `record`, which stores it and then tells
 * the registry about the box.
 */
#include "domain/features/sharing/join_guest_box_use_case.h"

#include "domain/features/box/guest_box_registry.h"
#include "domain/features/sharing/guest_live_ref_repository.h"
#include "domain/features/sharing/wifi_join_service.h"

namespace zavro {

JoinGuestBoxUseCase::JoinGuestBoxUseCase(std::shared_ptr<WifiJoinService> wifi,
                                         std::shared_ptr<GuestBoxResolver> resolver,
                                         std::shared_ptr<GuestLiveRefRepository> refs,
                                         std::shared_ptr<GuestBoxRegistry> registry, Clock now)
    : m_wifi(std::move(wifi)), m_resolver(std::move(resolver)), m_refs(std::move(refs)),
      m_registry(std::move(registry)),
      m_now(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); }))
{}

QCoro::Task<GuestJoinOutcome> JoinGuestBoxUseCase::call(OpponentLocalPayload payload,
                                                        std::string ownSessionId)
{
    const auto wifi = m_wifi;
    const auto resolver = m_resolver;
    const auto logger = m_logger;

    // Without a Wi-Fi service this value stays, so a box that cannot be reached leads to
    // `GuestJoinNeedsWifi`.
    WifiJoinResult joined{WifiJoinOutcome::unsupported, std::nullopt};
    if (wifi) {
        auto joining = wifi->join(payload.ssid, payload.key);
        joined = co_await std::move(joining);
    }
    Result<GuestLiveStream> stream = Failure::notAvailable("guest box resolver");
    if (resolver) {
        auto resolving = resolver->resolve(payload.boxAddress, payload.sessionId, payload.key);
        stream = co_await std::move(resolving);
    }
    if (stream) {
        auto recording = record(ownSessionId, payload, stream.value().recorderId);
        auto ref = co_await std::move(recording);
        // A failed save is only logged, because the stream itself is available. The outcome then
        // carries a default-constructed reference, so its presence does not prove that a row was
        // stored.
        if (!ref)
            logger.warning("the borrowed stream could not be stored", ref.failure());
        GuestLiveStream live = stream.value();
        co_return GuestJoinReady{ref ? ref.value() : GuestLiveRef{}, std::move(live)};
    }
    const auto &failure = stream.failure();
    // Nothing is recorded on this path; a reference from an earlier join keeps its content and its
    // last-seen time.
    if (failure.kind() == FailureKind::Unauthorized) {
        logger.info("guest key rejected by " + payload.boxAddress + " — rotated");
        co_return GuestJoinKeyExpired{};
    }
    if (failure.kind() == FailureKind::NotFound) {
        // Stays empty when the failure has no details or they name no recorder; `record` then
        // looks for an id stored earlier.
        std::optional<std::string> recorder;
        if (const auto details = guestBoxNotRecordingOf(failure);
            details && !details->recorder.empty())
            recorder = details->recorder;
        auto recording = record(ownSessionId, payload, recorder);
        auto ref = co_await std::move(recording);
        if (!ref)
            logger.warning("the borrowed stream could not be stored", ref.failure());
        co_return GuestJoinNotRecordingYet{ref ? ref.value() : GuestLiveRef{}};
    }
    if (joined.outcome == WifiJoinOutcome::joined ||
        joined.outcome == WifiJoinOutcome::alreadyConnected) {
        logger.info("guest box " + payload.boxAddress +
                    " unreachable on the WLAN: " + failure.toString());
        co_return GuestJoinBoxUnreachable{};
    }
    co_return GuestJoinNeedsWifi{payload.ssid, payload.key};
}

// Stores the borrowed stream, refreshing the earlier reference if this session already has one for
// the same box address and box session. Key, network, share and title come from the newly scanned
// payload.
QCoro::Task<Result<GuestLiveRef>> JoinGuestBoxUseCase::record(std::string ownSessionId,
                                                              OpponentLocalPayload payload,
                                                              std::optional<std::string> recorderId)
{
    const auto refs = m_refs;
    const auto registry = m_registry;
    const auto now = m_now();
    std::optional<GuestLiveRef> existing;
    if (refs) {
        auto reading = refs->getForSession(ownSessionId);
        const auto mine = co_await std::move(reading);
        if (!mine)
            co_return mine.failure();
        for (const auto &ref : mine.value())
            if (ref.boxHost == payload.boxAddress && ref.boxSessionId == payload.sessionId)
                existing = ref;
    }
    // Keeps an id learned earlier: if the first join stored "r1" and a later answer names no
    // recorder, "r1" is saved again instead of being erased.
    if (!recorderId && existing)
        recorderId = existing->boxNodeId;
    GuestLiveRef ref;
    ref.ownSessionId = ownSessionId;
    ref.boxHost = payload.boxAddress;
    ref.boxNodeId = recorderId;
    ref.boxSessionId = payload.sessionId;
    ref.guestKey = payload.key;
    ref.ssid = payload.ssid;
    ref.share = payload.share;
    ref.title = payload.title;
    // A join at 10:00 repeated at 11:30 keeps 10:00 as its creation time, while last seen moves to
    // 11:30, the time that pruning goes by.
    ref.createdAt = existing ? existing->createdAt : now;
    ref.lastSeenAt = now;
    if (refs) {
        auto saving = refs->save(ref);
        const auto saved = co_await std::move(saving);
        if (!saved)
            co_return saved.failure();
    }
    // Comes after the save, so a failed save returns before the registry is touched. Without a
    // repository the box is still remembered.
    if (recorderId && registry)
        registry->remember(*recorderId);
    co_return ref;
}

} // namespace zavro
