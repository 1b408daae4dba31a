/*
 * Fills three independent slots of one sheet state: the signed opponent link, the created viewer
 * share and the offline opponent code. Choosing an audience or a mode changes the selection and
 * starts the matching coroutine if its slot is still idle; the coroutine marks the slot creating,
 * waits for its service and writes ready or failed. A viewer share is then followed in the outbox,
 * whose rows rewrite the slot as the status changes. The getters derive what QML reads from the
 * current state, mostly from the selected audience's slot, so `stateChanged` is the one signal
 * they need.
 */
#include "app/features/sharing/session_share_sheet_cubit.h"

#include "app/shared/failures/failure_texts.h"
#include "core/stream/stream_guards.h"
#include "domain/features/sharing/build_opponent_share_use_case.h"
#include "domain/features/sharing/create_session_share_use_case.h"
#include "domain/features/sharing/opponent_local_payload_source.h"
#include "domain/features/sharing/resolve_org_for_session_use_case.h"
#include "domain/features/sharing/session_share_outbox.h"

#include <QPointer>

namespace zavro {

namespace {

// Maps to the nested enum that QML knows. A value outside the list reads as idle.
SessionShareSheetCubit::SlotPhase phaseOf(ShareSlotPhase phase)
{
    using SlotPhase = SessionShareSheetCubit::SlotPhase;
    switch (phase) {
    case ShareSlotPhase::idle: return SlotPhase::Idle;
    case ShareSlotPhase::creating: return SlotPhase::Creating;
    case ShareSlotPhase::ready: return SlotPhase::Ready;
    case ShareSlotPhase::failed: return SlotPhase::Failed;
    }
    return SlotPhase::Idle;
}

} // namespace

SessionShareSheetCubit::SessionShareSheetCubit(std::string sessionId,
                                               SessionShareSheetServices services, QObject *parent)
    : Cubit<SessionShareSheetState>(SessionShareSheetState{}, parent),
      m_sessionId(std::move(sessionId)), m_services(std::move(services))
{
    // The opponent is selected by default without a call to `select`, so its slot is started here.
    tasks().start(ensureCreated(SessionShareAudience::Opponent));
}

SessionShareSheetCubit::~SessionShareSheetCubit() = default;

// Only an idle slot starts work: one that is creating is not started twice, a ready share is
// reused, and a failed one is not tried again by selecting it.
void SessionShareSheetCubit::select(SessionShareAudience audience)
{
    auto next = state();
    next.selected = audience;
    setState(next);
    if (!isClosed() && slotFor(audience).phase == ShareSlotPhase::idle)
        tasks().start(ensureCreated(audience));
}

// The offline code is built the first time withApp is chosen. Switching back and forth later
// reuses the result, ready or failed.
void SessionShareSheetCubit::selectOpponentMode(OpponentShareMode mode)
{
    auto next = state();
    next.opponentMode = mode;
    setState(next);
    if (!isClosed() && mode == OpponentShareMode::withApp &&
        state().local.phase == ShareSlotPhase::idle)
        tasks().start(buildLocalPayload());
}

// Entry point for QML, in the view's enum. Any value but OpponentAudience selects the viewer.
void SessionShareSheetCubit::selectAudience(ShareAudienceKind audience)
{
    select(audience == ShareAudienceKind::OpponentAudience ? SessionShareAudience::Opponent
                                                           : SessionShareAudience::Viewer);
}

void SessionShareSheetCubit::selectMode(ShareModeKind mode)
{
    selectOpponentMode(mode == ShareModeKind::WithApp ? OpponentShareMode::withApp
                                                      : OpponentShareMode::withoutApp);
}

// Returns a reference into the current state, to be used only until the next `setState`. Callers
// that change a slot work on a copy, which `withPhase` makes.
const ShareSlot &SessionShareSheetCubit::slotFor(SessionShareAudience audience) const
{
    return audience == SessionShareAudience::Opponent ? state().opponent : state().viewer;
}

// Copies the state as it is now and replaces one slot, so the selection, the other audience and
// the offline code keep their latest values.
void SessionShareSheetCubit::updateSlot(SessionShareAudience audience, ShareSlot slot)
{
    auto next = state();
    (audience == SessionShareAudience::Opponent ? next.opponent : next.viewer) = std::move(slot);
    setState(std::move(next));
}

// Used for a share just created and for each later outbox row of it. Ready means that the share
// exists; whether it is still usable is told by its own status.
void SessionShareSheetCubit::emitReady(SessionShareAudience audience,
                                       const PendingSessionShare &share)
{
    auto slot = slotFor(audience).withPhase(ShareSlotPhase::ready);
    slot.share = share;
    slot.shortUrl.reset();
    // Built anew from the row's short code each time. Without a builder the slot is ready but has
    // no URL, and `actionsEnabled` stays false.
    if (m_services.shortUrls)
        slot.shortUrl = m_services.shortUrls->build(share.shortCode);
    updateSlot(audience, std::move(slot));
}

// Does not check the phase itself: callers start it for an idle slot only.
QCoro::Task<> SessionShareSheetCubit::ensureCreated(SessionShareAudience audience)
{
    QPointer self(this);
    // Before any wait: a second select of the same audience finds the slot busy.
    updateSlot(audience, slotFor(audience).withPhase(ShareSlotPhase::creating));
    if (audience == SessionShareAudience::Opponent) {
        // Nothing of the cubit is used after this wait, as it may be gone by then;
        // `deriveOpponent` makes its own checks.
        co_await deriveOpponent();
        co_return;
    }
    // The local copy keeps the use case alive until its call has finished, even if the cubit is
    // destroyed first.
    const auto useCase = m_services.createShare;
    if (!useCase) {
        auto failed = slotFor(audience).withPhase(ShareSlotPhase::failed);
        failed.failure = Failure::notAvailable("session shares");
        updateSlot(audience, std::move(failed));
        co_return;
    }
    auto creating = useCase->call(m_sessionId, audience, SessionShareExpiresPreset::Default);
    const auto share = co_await std::move(creating);
    if (!self || isClosed())
        co_return;
    if (!share) {
        logger().warning("session share creation failed: " + share.failure().toString());
        auto failed = slotFor(audience).withPhase(ShareSlotPhase::failed);
        failed.failure = share.failure();
        updateSlot(audience, std::move(failed));
        co_return;
    }
    // The created share is shown before the watch starts. The other way round, a newer row
    // delivered at once by the watch would be overwritten by this older copy.
    emitReady(audience, share.value());
    watchOutbox(audience, share.value().token);
}

// Works in two waits: the session's org first, then the link signed for that org. Each end
// replaces the whole slot, so nothing of the creating phase is left in it.
QCoro::Task<> SessionShareSheetCubit::deriveOpponent()
{
    QPointer self(this);
    const auto resolveOrg = m_services.resolveOrg;
    const auto opponentShare = m_services.opponentShare;
    // Stays empty without a resolver, which then ends in the same failure as a session that has no
    // org.
    std::optional<std::string> orgId;
    if (resolveOrg) {
        auto resolving = resolveOrg->call(m_sessionId);
        orgId = co_await std::move(resolving);
        if (!self || isClosed())
            co_return;
    }
    if (!orgId || !opponentShare) {
        logger().warning("cannot derive an opponent share without an org for " + m_sessionId);
        updateSlot(
            SessionShareAudience::Opponent,
            ShareSlot{ShareSlotPhase::failed, std::nullopt, std::nullopt, Failure::unauthorized()});
        co_return;
    }
    auto signing = opponentShare->longUrl(*orgId, m_sessionId);
    const auto url = co_await std::move(signing);
    if (!self || isClosed())
        co_return;
    if (!url) {
        logger().info("opponent share not derivable yet: " + url.failure().toString());
        updateSlot(SessionShareAudience::Opponent,
                   ShareSlot{ShareSlotPhase::failed, std::nullopt, std::nullopt, url.failure()});
        co_return;
    }
    // The signed link goes into `shortUrl`, the field the view shows. `share` stays empty, so the
    // status reads None and no outbox row is followed.
    updateSlot(SessionShareAudience::Opponent,
               ShareSlot{ShareSlotPhase::ready, std::nullopt, url.value(), std::nullopt});
}

void SessionShareSheetCubit::watchOutbox(SessionShareAudience audience, std::string token)
{
    // Without an outbox the slot keeps the status the share was created with.
    if (!m_services.outbox)
        return;
    QPointer self(this);
    ListenSafeOptions options;
    options.log = logger();
    options.context = "session-share outbox watch";
    bag(listenSafe<std::vector<PendingSessionShare>>(
        m_services.outbox->watchForSession(m_sessionId),
        [self, audience, token](const std::vector<PendingSessionShare> &rows) {
            if (!self)
                return;
            // The stream carries the rows of the whole session, so the token picks out this
            // sheet's share. If no row has it, the slot keeps the last one it had.
            for (const auto &row : rows)
                if (row.token == token) {
                    self->emitReady(audience, row);
                    return;
                }
        },
        [self](const Failure &failure) {
            if (self)
                self->logger().warning("session share outbox watch failed: " + failure.toString());
        },
        std::move(options)));
}

QCoro::Task<> SessionShareSheetCubit::buildLocalPayload()
{
    QPointer self(this);
    auto next = state();
    // Set before any wait, so choosing withApp again meanwhile does not start a second build.
    next.local = OpponentLocalSlot{ShareSlotPhase::creating, std::nullopt, std::nullopt};
    setState(std::move(next));
    const auto source = m_services.localSource;
    // This is also the answer when there is no source: the slot then fails with boxNotConnected.
    OpponentLocalAvailability availability =
        OpponentLocalUnavailable{OpponentLocalBlocker::boxNotConnected};
    if (source) {
        auto building = source->build(m_sessionId);
        availability = co_await std::move(building);
        if (!self || isClosed())
            co_return;
    }
    // Read again after the wait. A copy from before it would undo what changed meanwhile, for
    // example a viewer share that became ready.
    auto after = state();
    if (const auto *ready = std::get_if<OpponentLocalReady>(&availability))
        after.local = OpponentLocalSlot{ShareSlotPhase::ready, ready->payload, std::nullopt};
    else
        after.local = OpponentLocalSlot{ShareSlotPhase::failed, std::nullopt,
                                        std::get<OpponentLocalUnavailable>(availability).blocker};
    setState(std::move(after));
}

QString SessionShareSheetCubit::selectedName() const
{
    return state().selected == SessionShareAudience::Opponent ? QStringLiteral("opponent")
                                                              : QStringLiteral("viewer");
}

ShareAudienceKind SessionShareSheetCubit::selectedKind() const
{
    return state().selected == SessionShareAudience::Opponent ? ShareAudienceKind::OpponentAudience
                                                              : ShareAudienceKind::ViewerAudience;
}

ShareModeKind SessionShareSheetCubit::opponentModeKind() const
{
    return state().opponentMode == OpponentShareMode::withApp ? ShareModeKind::WithApp
                                                              : ShareModeKind::WithoutApp;
}

// The mode is kept while the viewer is selected, so both are tested; going back to the opponent
// shows the code again.
bool SessionShareSheetCubit::offlineCodeShown() const
{
    return state().selected == SessionShareAudience::Opponent &&
           state().opponentMode == OpponentShareMode::withApp;
}

SessionShareSheetCubit::SlotPhase SessionShareSheetCubit::slotPhase() const
{
    return phaseOf(slotFor(state().selected).phase);
}

// The phase is tested as well as the failure, so a hint shows only while the slot stands as
// failed.
QString SessionShareSheetCubit::slotFailureHint() const
{
    const auto &slot = slotFor(state().selected);
    if (slot.phase != ShareSlotPhase::failed || !slot.failure)
        return {};
    return QString::fromStdString(failureNextStep(*slot.failure, FailurePeer::Cloud));
}

QString SessionShareSheetCubit::slotUrl() const
{
    const auto &slot = slotFor(state().selected);
    return slot.shortUrl ? QString::fromStdString(*slot.shortUrl) : QString();
}

SessionShareSheetCubit::ShareStatus SessionShareSheetCubit::shareStatus() const
{
    // A viewer slot also has no share until creation succeeds, so None there means "not created
    // yet".
    const auto &slot = slotFor(state().selected);
    if (!slot.share)
        return ShareStatus::None;
    switch (slot.share->status) {
    case SessionShareOutboxStatus::Pending: return ShareStatus::Pending;
    case SessionShareOutboxStatus::Registered: return ShareStatus::Registered;
    case SessionShareOutboxStatus::Failed: return ShareStatus::Failed;
    case SessionShareOutboxStatus::Revoked: return ShareStatus::Revoked;
    }
    return ShareStatus::None;
}

bool SessionShareSheetCubit::actionsEnabled() const
{
    const auto &slot = slotFor(state().selected);
    // A ready viewer slot with a URL and a Pending share gives true, so a link can be passed on
    // before it is registered. When the outbox turns that share to Revoked the phase stays ready,
    // but the status below gives false. The opponent link has no share and passes on its URL
    // alone.
    if (slot.phase != ShareSlotPhase::ready || !slot.shortUrl || slot.shortUrl->empty())
        return false;
    return !slot.share || (slot.share->status != SessionShareOutboxStatus::Failed &&
                           slot.share->status != SessionShareOutboxStatus::Revoked);
}

SessionShareSheetCubit::SlotPhase SessionShareSheetCubit::localPhase() const
{
    return phaseOf(state().local.phase);
}

// The payload is encoded on each read; it is set only when the slot is ready, so the text is empty
// before that and after a failure.
QString SessionShareSheetCubit::localText() const
{
    const auto &payload = state().local.payload;
    return payload ? QString::fromStdString(payload->encode()) : QString();
}

LocalBlockerKind SessionShareSheetCubit::localBlockerKind() const
{
    const auto &blocker = state().local.blocker;
    // No blocker is set while the slot is idle, creating or ready, so OtherBlocker means something
    // only together with a failed `localPhase`.
    if (!blocker)
        return LocalBlockerKind::OtherBlocker;
    switch (*blocker) {
    case OpponentLocalBlocker::boxNotConnected: return LocalBlockerKind::BoxNotConnected;
    case OpponentLocalBlocker::noGuestWifi: return LocalBlockerKind::NoGuestWifi;
    case OpponentLocalBlocker::noSigningKey: return LocalBlockerKind::NoSigningKey;
    }
    return LocalBlockerKind::OtherBlocker;
}

QString SessionShareSheetCubit::localBlocker() const
{
    const auto &blocker = state().local.blocker;
    return QString::fromLatin1(blocker ? opponentLocalBlockerId(*blocker) : "unknown");
}

} // namespace zavro

#include "moc_session_share_sheet_cubit.cpp"
