/*
 * Runs the claim flow as a state machine: each operation checks the current state, replaces it,
 * awaits the API or a collaborator, and turns the outcome into the next state. The preview loaded
 * by start travels inside the states from needsAuth to selfRegister, and the getters at the end
 * derive what the view shows from whichever state is current. The view's verbs hand the coroutines
 * to tasks(), so their results arrive through state changes, not return values. Code that resumes
 * after an await may find the cubit gone, so it tests its own copy of m_alive before it touches a
 * member.
 */
#include "app/features/roster_claim/roster_claim_cubit.h"

#include "app/shared/views/lists/named_rows_model.h"
#include "core/async/shared_outcome.h"
#include "data/services/roster/roster_claim_api.h"

#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace zavro {

namespace {

using ClaimedIds = std::optional<std::set<std::string>>;

// Merges several lambdas into one visitor for std::visit. Where a visitor also has a const auto &
// lambda, the one naming the exact state type wins, and the generic one takes the remaining
// states.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Deduces the lambda types from the braces, since closure types cannot be written out by hand.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Bridges the loading task to an outcome that start can wait for later. Both parameters are taken
// by value so that they live in the coroutine frame. The outcome is completed only if loading does
// not throw, which loadClaimedSafely ensures by turning exceptions into nullopt.
QCoro::Task<> settleWith(std::shared_ptr<SharedOutcome<ClaimedIds>> outcome,
                         QCoro::Task<ClaimedIds> loading)
{
    auto ids = co_await std::move(loading);
    outcome->complete(std::move(ids));
}

} // namespace

// There is no generic lambda here on purpose of the visit: a state added to the variant does not
// compile until it gets a name.
const char *rosterClaimStateKind(const RosterClaimState &state)
{
    return std::visit(Overloaded{
                          [](const RosterClaimLoading &) { return "loading"; },
                          [](const RosterClaimNeedsAuth &) { return "needsAuth"; },
                          [](const RosterClaimReady &) { return "ready"; },
                          [](const RosterClaimSubmitting &) { return "submitting"; },
                          [](const RosterClaimSelfRegister &) { return "selfRegister"; },
                          [](const RosterClaimSuccess &) { return "success"; },
                          [](const RosterClaimAlreadyJoined &) { return "alreadyJoined"; },
                          [](const RosterClaimError &) { return "error"; },
                      },
                      state);
}

// A submitting state with slot "s1" reads "submitting(<preview>, selectedSlotId: s1)"; states
// without a lambda of their own, such as loading, read "loading()".
std::string describe(const RosterClaimState &state)
{
    std::string kind = rosterClaimStateKind(state);
    return std::visit(
        Overloaded{
            [&](const RosterClaimNeedsAuth &s) { return kind + "(" + describe(s.preview) + ")"; },
            [&](const RosterClaimReady &s) { return kind + "(" + describe(s.preview) + ")"; },
            [&](const RosterClaimSubmitting &s) {
                return kind + "(" + describe(s.preview) + ", selectedSlotId: " + s.selectedSlotId +
                       ")";
            },
            [&](const RosterClaimSelfRegister &s) {
                return kind + "(" + describe(s.preview) +
                       ", isSubmitting: " + (s.isSubmitting ? "true" : "false") + ", failure: " +
                       (s.failure ? rosterClaimErrorReasonName(*s.failure) : "null") + ")";
            },
            [&](const RosterClaimSuccess &s) {
                return kind + "(entityName: " + s.entityName + ", orgName: " + s.orgName +
                       ", number: " + s.number.value_or("null") +
                       ", approvalState: " + rosterSlotApprovalStateName(s.approvalState) + ")";
            },
            [&](const RosterClaimError &s) {
                return kind + "(reason: " + rosterClaimErrorReasonName(s.reason) + ")";
            },
            [&](const auto &) { return kind + "()"; },
        },
        state);
}

RosterClaimCubit::RosterClaimCubit(std::shared_ptr<RosterClaimApi> api, std::string token,
                                   RosterClaimCollaborators collaborators, QObject *parent)
    : Cubit(RosterClaimLoading{}, parent), m_api(std::move(api)), m_token(std::move(token)),
      m_collaborators(std::move(collaborators)),
      m_freeSlots(
          std::make_unique<NamedRowsModel>(QByteArrayList{"slotId", "name", "number", "position"}))
{
    // The model object stays the same for the cubit's lifetime and only its rows are replaced.
    // States without a preview yield no rows, so the list empties on loading, success and error.
    connect(this, &StateContainerBase::stateChanged, this,
            [this] { m_freeSlots->setRows(slotRows()); });
}

RosterClaimCubit::~RosterClaimCubit()
{
    *m_alive = false;
}

// Gives nullopt both when no loader is set and when it throws, so callers treat "unknown" like
// "not joined" and the claim flow stays open.
QCoro::Task<ClaimedIds> RosterClaimCubit::loadClaimedSafely()
{
    // Copied before the first suspension: the shared flag outlives the cubit, while the member
    // m_alive does not.
    const auto alive = m_alive;
    if (!m_collaborators.loadClaimedEntityIds)
        co_return std::nullopt;
    try {
        // A local copy keeps the callable and its captures alive in this frame while its coroutine
        // runs, even if the cubit and its collaborators are destroyed meanwhile.
        auto load = m_collaborators.loadClaimedEntityIds;
        auto loading = load();
        auto ids = co_await std::move(loading);
        co_return ids;
    } catch (...) {
        // Without the user's slots only the shortcut to "already joined" is lost.
        if (*alive)
            logger().warning("existing claim lookup failed — keeping claim flow available",
                             ErrorInfo::of(std::current_exception()));
        co_return std::nullopt;
    }
}

// Loads the preview and the user's teams side by side, then settles on error, needsAuth,
// alreadyJoined or ready. It does nothing outside the loading state, which is why retry sets that
// state first.
QCoro::Task<> RosterClaimCubit::start()
{
    if (!std::holds_alternative<RosterClaimLoading>(state()))
        co_return;
    const auto alive = m_alive;
    // An unset callback counts as signed out. The question is asked again after the lookup,
    // because the user may sign in or out while it runs.
    const auto signedIn = [this] {
        return m_collaborators.isAuthenticated && m_collaborators.isAuthenticated();
    };
    // The user's slots are read while the preview loads.
    std::shared_ptr<SharedOutcome<ClaimedIds>> claimed;
    // Started before the lookup so that the two requests overlap. If nobody is signed in yet,
    // claimed stays null and marks the load as still to be done.
    if (signedIn()) {
        claimed = std::make_shared<SharedOutcome<ClaimedIds>>();
        tasks().start(settleWith(claimed, loadClaimedSafely()));
    }
    auto looking = m_api->lookup(m_token);
    auto preview = co_await std::move(looking);
    // The flag is tested first: isClosed() is a member call and may run only while the cubit
    // exists.
    if (!*alive || isClosed())
        co_return;
    if (const auto *err = std::get_if<ClaimApiErr>(&preview)) {
        setState(RosterClaimError{err->reason});
        co_return;
    }
    auto loaded = std::get<ClaimApiOk<ClaimPreview>>(std::move(preview)).value;
    if (!signedIn()) {
        setState(RosterClaimNeedsAuth{std::move(loaded)});
        co_return;
    }
    // Reached without an outcome when the user signed in during the lookup; the teams are loaded
    // now instead.
    if (!claimed) {
        claimed = std::make_shared<SharedOutcome<ClaimedIds>>();
        tasks().start(settleWith(claimed, loadClaimedSafely()));
    }
    auto waiting = SharedOutcome<ClaimedIds>::wait(claimed);
    const auto ids = co_await std::move(waiting);
    if (!*alive || isClosed())
        co_return;
    // With ids {"t1", "t2"} and entity "t2" the user has already joined; with {"t1"} alone, or
    // with no ids at all, the slots are offered.
    if (ids && ids->count(loaded.entity.id))
        setState(RosterClaimAlreadyJoined{});
    else
        setState(RosterClaimReady{std::move(loaded)});
}

QCoro::Task<> RosterClaimCubit::retry()
{
    setState(RosterClaimLoading{});
    auto starting = start();
    co_await std::move(starting);
}

// Continues from needsAuth with the preview already held, so the link is not looked up again. It
// takes the caller's word for the sign-in and does not ask isAuthenticated.
QCoro::Task<> RosterClaimCubit::markAuthenticated()
{
    const auto *needsAuth = std::get_if<RosterClaimNeedsAuth>(&state());
    if (!needsAuth)
        co_return;
    // Copied because needsAuth points into the state, which may be replaced during the await.
    const ClaimPreview preview = needsAuth->preview;
    const auto alive = m_alive;
    auto loading = loadClaimedSafely();
    const auto ids = co_await std::move(loading);
    // The state is tested again after the await: a retry in the meantime may have left needsAuth,
    // and this result must not overwrite the newer state.
    if (!*alive || isClosed() || !std::holds_alternative<RosterClaimNeedsAuth>(state()))
        co_return;
    if (ids && ids->count(preview.entity.id))
        setState(RosterClaimAlreadyJoined{});
    else
        setState(RosterClaimReady{preview});
}

// Failures are logged and swallowed, because by now the API has accepted the claim and the caller
// goes on to the success state either way.
QCoro::Task<> RosterClaimCubit::refreshAfterApproval(RosterSlotApprovalState state)
{
    // A pending or rejected slot brings no new rights, so there is nothing to refresh.
    if (state != RosterSlotApprovalState::approved || !m_collaborators.onApprovedClaim)
        co_return;
    const auto alive = m_alive;
    try {
        auto refresh = m_collaborators.onApprovedClaim;
        auto refreshing = refresh();
        co_await std::move(refreshing);
    } catch (...) {
        if (*alive)
            logger().warning("approved claim membership refresh failed",
                             ErrorInfo::of(std::current_exception()));
    }
}

// Claims one slot for the user. The slot is taken by value because pickSlot passes an element of
// the current state's preview, which the first setState below replaces.
QCoro::Task<> RosterClaimCubit::selectSlot(UnclaimedSlot slot)
{
    const auto *ready = std::get_if<RosterClaimReady>(&state());
    if (!ready) {
        logger().warning("selectSlot called from " + describe(state()) + " — ignoring");
        co_return;
    }
    // Must be copied before setState, which invalidates ready. The copy also serves the ways back
    // to ready and needsAuth.
    const ClaimPreview preview = ready->preview;
    // Set before the request goes out, so a second selectSlot fails the ready check above and
    // sends nothing.
    setState(RosterClaimSubmitting{preview, slot.id});
    const auto alive = m_alive;
    auto claiming = m_api->selectSlot(slot.id, m_token);
    auto result = co_await std::move(claiming);
    if (!*alive || isClosed())
        co_return;
    if (const auto *err = std::get_if<ClaimApiErr>(&result)) {
        switch (err->reason) {
        // Someone else was faster, so the user may choose again without a reload. With slots a, b
        // and c and a lost claim on b, the state returns to ready with a and c.
        case RosterClaimErrorReason::slotAlreadyClaimed: {
            auto rest = preview.unclaimedSlots;
            std::erase_if(rest, [&](const UnclaimedSlot &s) { return s.id == slot.id; });
            setState(RosterClaimReady{preview.withUnclaimedSlots(std::move(rest))});
            break;
        }
        // Keeps the preview, so markAuthenticated can resume after a new sign-in.
        case RosterClaimErrorReason::notAuthenticated:
            setState(RosterClaimNeedsAuth{preview});
            break;
        default: setState(RosterClaimError{err->reason}); break;
        }
        co_return;
    }
    const auto claimed = std::get<ClaimApiOk<ClaimResult>>(std::move(result)).value;
    // Awaited before the success state is set, so whoever reacts to success finds the refresh
    // already finished or failed.
    auto refreshing = refreshAfterApproval(claimed.approvalState);
    co_await std::move(refreshing);
    if (!*alive || isClosed())
        co_return;
    // The server's number and position take precedence, and the picked slot fills the gaps: no
    // number in the answer and "7" on the slot shows "7".
    setState(RosterClaimSuccess{
        preview.entity.name, preview.org.name, claimed.number ? claimed.number : slot.number,
        claimed.position ? claimed.position : slot.position, claimed.approvalState});
}

// Opens the form only from ready and only where the team's mode is not off; other calls are logged
// and change nothing.
void RosterClaimCubit::openSelfRegister()
{
    const auto *ready = std::get_if<RosterClaimReady>(&state());
    if (!ready) {
        logger().warning("openSelfRegister called from " + describe(state()) + " — ignoring");
        return;
    }
    if (ready->preview.selfRegistration == SelfRegistrationMode::off) {
        logger().warning("openSelfRegister on a disabled entity — ignoring");
        return;
    }
    setState(RosterClaimSelfRegister{ready->preview, false, std::nullopt});
}

// Ignored while a registration is on its way. Going back to ready then would let the user claim a
// slot as well, and the late answer would overwrite that state.
void RosterClaimCubit::cancelSelfRegister()
{
    const auto *form = std::get_if<RosterClaimSelfRegister>(&state());
    if (form && !form->isSubmitting)
        setState(RosterClaimReady{form->preview});
}

// Sends the form and ends in success, in an error, or back in the form with a failure.
QCoro::Task<> RosterClaimCubit::submitSelfRegistration(std::string name, std::string number,
                                                       std::string position)
{
    const auto *form = std::get_if<RosterClaimSelfRegister>(&state());
    // isSubmitting plays the part here that the submitting state plays for selectSlot: it blocks a
    // second send until the first is answered.
    if (!form || form->isSubmitting) {
        logger().warning("submitSelfRegistration called from " + describe(state()) + " — ignoring");
        co_return;
    }
    const ClaimPreview preview = form->preview;
    // Also clears the failure of the previous attempt while the new one runs.
    setState(RosterClaimSelfRegister{preview, true, std::nullopt});
    const auto alive = m_alive;
    auto registering = m_api->selfRegister(name, number, position, m_token);
    auto result = co_await std::move(registering);
    if (!*alive || isClosed())
        co_return;
    if (const auto *err = std::get_if<ClaimApiErr>(&result)) {
        // An invalid token makes the whole link useless, so it leaves the form. Other reasons,
        // such as network, keep the form open for another attempt.
        if (err->reason == RosterClaimErrorReason::tokenInvalid)
            setState(RosterClaimError{err->reason});
        else
            setState(RosterClaimSelfRegister{preview, false, err->reason});
        co_return;
    }
    const auto registered = std::get<ClaimApiOk<ClaimResult>>(std::move(result)).value;
    auto refreshing = refreshAfterApproval(registered.approvalState);
    co_await std::move(refreshing);
    if (!*alive || isClosed())
        co_return;
    // Prefers the server's answer, then the typed text, then none: no answer with "10" typed gives
    // "10", and no answer with an empty field gives nullopt rather than an empty string.
    const auto orTyped = [](const std::optional<std::string> &answered, const std::string &typed) {
        return answered ? answered
                        : (typed.empty() ? std::nullopt : std::optional<std::string>(typed));
    };
    setState(RosterClaimSuccess{preview.entity.name, preview.org.name,
                                orTyped(registered.number, number),
                                orTyped(registered.position, position), registered.approvalState});
}

void RosterClaimCubit::retryClaim()
{
    tasks().start(retry());
}

// Finds the slot by id in the current preview; an id that is no longer listed does nothing. A
// preview also exists outside ready, so the check of the state is left to selectSlot.
void RosterClaimCubit::pickSlot(const QString &slotId)
{
    const auto *current = preview();
    if (!current)
        return;
    for (const auto &slot : current->unclaimedSlots) {
        if (qs(slot.id) == slotId) {
            tasks().start(selectSlot(slot));
            return;
        }
    }
}

// True means the name passed and the operation was started, not that the registration succeeded. "
// Lia " is sent as "Lia", while "   " returns false.
bool RosterClaimCubit::submitForm(const QString &name, const QString &number,
                                  const QString &position)
{
    const auto trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return false;
    tasks().start(submitSelfRegistration(trimmedName.toStdString(), number.trimmed().toStdString(),
                                         position.trimmed().toStdString()));
    return true;
}

// Compares text, not numeric values: " 7 " matches a taken "7", but "07" does not. Without a
// preview no number counts as taken.
bool RosterClaimCubit::isTakenNumber(const QString &number) const
{
    const auto typed = number.trimmed().toStdString();
    const auto *current = preview();
    if (typed.empty() || !current)
        return false;
    return std::find(current->takenNumbers.begin(), current->takenNumbers.end(), typed) !=
           current->takenNumbers.end();
}

// The pointer leads into the current state and is valid only until the next setState; copy the
// preview before changing state or awaiting. It is null for loading, success, alreadyJoined and
// error. The generic lambda spells out its return type because std::visit needs the same type from
// each alternative.
const ClaimPreview *RosterClaimCubit::preview() const
{
    return std::visit(Overloaded{
                          [](const RosterClaimNeedsAuth &s) { return &s.preview; },
                          [](const RosterClaimReady &s) { return &s.preview; },
                          [](const RosterClaimSubmitting &s) { return &s.preview; },
                          [](const RosterClaimSelfRegister &s) { return &s.preview; },
                          [](const auto &) -> const ClaimPreview * { return nullptr; },
                      },
                      state());
}

QString RosterClaimCubit::kind() const
{
    return QString::fromLatin1(rosterClaimStateKind(state()));
}

// The success state carries no preview, only its own copy of the names, so it is asked first.
QString RosterClaimCubit::teamName() const
{
    if (const auto *success = std::get_if<RosterClaimSuccess>(&state()))
        return qs(success->entityName);
    const auto *current = preview();
    return current ? qs(current->entity.name) : QString();
}

QString RosterClaimCubit::orgName() const
{
    if (const auto *success = std::get_if<RosterClaimSuccess>(&state()))
        return qs(success->orgName);
    const auto *current = preview();
    return current ? qs(current->org.name) : QString();
}

// The keys must match the role names given to m_freeSlots in the constructor. Missing names,
// numbers and positions become empty strings.
QVariantList RosterClaimCubit::slotRows() const
{
    QVariantList rows;
    const auto *current = preview();
    if (!current)
        return rows;
    for (const auto &slot : current->unclaimedSlots)
        rows.append(QVariantMap{{QStringLiteral("id"), qs(slot.id)},
                                {QStringLiteral("slotId"), qs(slot.id)},
                                {QStringLiteral("name"), qs(slot.name.value_or(""))},
                                {QStringLiteral("number"), qs(slot.number.value_or(""))},
                                {QStringLiteral("position"), qs(slot.position.value_or(""))}});
    return rows;
}

QString RosterClaimCubit::selectedSlotId() const
{
    const auto *submitting = std::get_if<RosterClaimSubmitting>(&state());
    return submitting ? qs(submitting->selectedSlotId) : QString();
}

// Without a preview the answer is SlotList, so the closed layout appears only once the team is
// known to have no free slot and to refuse self registration.
SlotPickLayout RosterClaimCubit::slotPickLayout() const
{
    const auto *current = preview();
    if (!current || !current->unclaimedSlots.empty())
        return SlotPickLayout::SlotList;
    return selfRegistrationAllowed() ? SlotPickLayout::SelfRegisterInvitation
                                     : SlotPickLayout::ClaimClosed;
}

bool RosterClaimCubit::selfRegistrationAllowed() const
{
    const auto *current = preview();
    return current && current->selfRegistration != SelfRegistrationMode::off;
}

// Explains an empty slot list. A count of 0 gives FirstPlayer and an unknown count NotListed; a
// count of 12 gives JoinsAtOnce in open mode and CoachApproves otherwise.
SelfRegisterHint RosterClaimCubit::selfRegisterHint() const
{
    const auto *current = preview();
    if (!current || !current->unclaimedSlots.empty())
        return SelfRegisterHint::NotListed;
    // Comparing an empty optional with 0 is false, so an unknown count falls through to the next
    // check instead of passing for an empty roster.
    if (current->rosterSlotCount == 0)
        return SelfRegisterHint::FirstPlayer;
    if (!current->rosterSlotCount || *current->rosterSlotCount < 1)
        return SelfRegisterHint::NotListed;
    return current->selfRegistration == SelfRegistrationMode::open
               ? SelfRegisterHint::JoinsAtOnce
               : SelfRegisterHint::CoachApproves;
}

QStringList RosterClaimCubit::takenNumbers() const
{
    QStringList out;
    if (const auto *current = preview())
        for (const auto &number : current->takenNumbers)
            out.append(qs(number));
    return out;
}

// Covers both kinds of sending: a slot claim has its own state, a registration is a flag within
// the form.
bool RosterClaimCubit::submitting() const
{
    if (std::holds_alternative<RosterClaimSubmitting>(state()))
        return true;
    const auto *form = std::get_if<RosterClaimSelfRegister>(&state());
    return form && form->isSubmitting;
}

QString RosterClaimCubit::reason() const
{
    if (const auto *error = std::get_if<RosterClaimError>(&state()))
        return QString::fromLatin1(rosterClaimErrorReasonName(error->reason));
    if (const auto *form = std::get_if<RosterClaimSelfRegister>(&state()); form && form->failure)
        return QString::fromLatin1(rosterClaimErrorReasonName(*form->failure));
    return {};
}

namespace {
ClaimFailure failureOf(RosterClaimErrorReason reason)
{
    // Has no default, so compilers that check enum switches can point out a reason added later;
    // the return below catches values outside the enum.
    switch (reason) {
    case RosterClaimErrorReason::tokenInvalid: return ClaimFailure::TokenInvalid;
    case RosterClaimErrorReason::network: return ClaimFailure::ClaimNetworkFailure;
    case RosterClaimErrorReason::unknown: return ClaimFailure::UnknownClaimFailure;
    case RosterClaimErrorReason::notAuthenticated: return ClaimFailure::NotAuthenticated;
    case RosterClaimErrorReason::slotNotFound: return ClaimFailure::SlotNotFound;
    case RosterClaimErrorReason::slotAlreadyClaimed: return ClaimFailure::SlotAlreadyClaimed;
    case RosterClaimErrorReason::selfRegistrationDisabled:
        return ClaimFailure::SelfRegistrationDisabled;
    }
    return ClaimFailure::UnknownClaimFailure;
}
} // namespace

// Reads the same two sources as reason(), so the enum and the word agree on when there is a
// failure. A form that has not failed gives NoClaimFailure.
ClaimFailure RosterClaimCubit::failure() const
{
    if (const auto *error = std::get_if<RosterClaimError>(&state()))
        return failureOf(error->reason);
    if (const auto *form = std::get_if<RosterClaimSelfRegister>(&state()); form && form->failure)
        return failureOf(*form->failure);
    return ClaimFailure::NoClaimFailure;
}

// Empty both outside success and when the claimed slot has no number.
QString RosterClaimCubit::successNumber() const
{
    const auto *success = std::get_if<RosterClaimSuccess>(&state());
    return success ? qs(success->number.value_or("")) : QString();
}

// True only while the coach's approval is outstanding; an approved or rejected slot gives false.
bool RosterClaimCubit::successPending() const
{
    const auto *success = std::get_if<RosterClaimSuccess>(&state());
    return success && success->approvalState == RosterSlotApprovalState::pendingApproval;
}

} // namespace zavro

#include "moc_roster_claim_cubit.cpp"
