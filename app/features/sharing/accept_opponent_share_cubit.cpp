/*
 * Drives the accept form of a shared game, from the choice of team and game to the server's
 * answer. Each step copies the state, changes the copy and sets it once; stateChanged then refills
 * both row models through publishRows. selectEntity starts load and submit starts send, two
 * coroutines that check after their wait that the cubit still exists and is open. send ends in
 * Success or in Failure with a stored reason, from which the failure text and key id are derived
 * when asked for.
 */
#include "app/features/sharing/accept_opponent_share_cubit.h"

#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/sharing/session_share_repo.h"
#include "domain/models/session/session_v2.h"

#include <QPointer>
#include <QVariantMap>

#include <cstdio>

namespace zavro {

namespace {

using namespace std::chrono;

// Indexed by the position of the alternative in AcceptShareOutcome, so the table must follow the
// variant's order and length. An alternative added there without a name here would read a wrong
// entry or run past the end.
const char *outcomeTypeName(const AcceptShareOutcome &outcome)
{
    static const char *const names[] = {
        "AcceptShareAccepted",       "AcceptShareQuotaInsufficient", "AcceptShareSportMismatch",
        "AcceptShareOwnOrg",         "AcceptShareForbidden",         "AcceptShareAlreadyLinked",
        "AcceptShareEntityDeleting", "AcceptShareNotFound",          "AcceptShareUnexpected"};
    return names[outcome.index()];
}

} // namespace

// Being false while submitting is what stops a second send. In the Failure phase it can be true,
// so a retry doesn't need backToForm first.
bool AcceptShareState::canSubmit() const
{
    return selectedEntityId && (createNewSession || selectedSessionId) &&
           phase != AcceptSharePhase::Submitting;
}

AcceptOpponentShareCubit::AcceptOpponentShareCubit(std::vector<AcceptTargetEntity> entities,
                                                   std::shared_ptr<SessionShareRepo> repository,
                                                   SessionLoader loader,
                                                   SharedSessionSnapshot snapshot,
                                                   std::string shareToken, QObject *parent)
    : Cubit(AcceptShareState{std::move(snapshot), std::move(entities)}, parent),
      m_repository(std::move(repository)), m_loader(std::move(loader)),
      m_token(std::move(shareToken)),
      m_entityRows(std::make_unique<NamedRowsModel>(QByteArrayList{"name", "selected"})),
      m_sessionRows(
          std::make_unique<NamedRowsModel>(QByteArrayList{"title", "suggested", "selected"}))
{
    // Connected before the single team is chosen below, so that the change made by selectEntity
    // already reaches the rows.
    connect(this, &StateContainerBase::stateChanged, this, &AcceptOpponentShareCubit::publishRows);
    // The initial state was set in the base constructor, before the connection existed, so the
    // first fill is made by hand.
    publishRows();
    if (state().entities.size() == 1)
        selectEntity(QString::fromStdString(state().entities.front().id));
}

// Defined here because the header only declares NamedRowsModel, and the unique_ptr members need
// its full type to delete it.
AcceptOpponentShareCubit::~AcceptOpponentShareCubit() = default;

std::vector<AcceptTargetSession>
AcceptOpponentShareCubit::candidateSessions(const std::vector<SessionV2> &sessions,
                                            std::optional<system_clock::time_point> startsAt)
{
    std::vector<AcceptTargetSession> candidates;
    for (const auto &session : sessions) {
        if (startsAt) {
            // Whole days, truncated toward zero: up to just under four days apart.
            const auto days = duration_cast<hours>(session.scheduledStart - *startsAt).count() / 24;
            // 95 h 59 min is cut to 95 h and then to 3 days, so the game stays; 96 h makes 4 days
            // and drops out. Earlier games behave the same with a minus sign.
            if (days > 3 || days < -3)
                continue;
        }
        candidates.push_back({session.id, session.title, session.competitionFixtureId});
    }
    return candidates;
}

// The old team's games, proposal and choice go in the same change that sets the new team, so no
// state shows them under the wrong team. `includeEvents` is kept. The state must be set before
// load starts, since load compares its team with the selected one.
void AcceptOpponentShareCubit::selectEntity(const QString &entityId)
{
    auto next = state();
    next.selectedEntityId = entityId.toStdString();
    next.sessions.clear();
    next.loadingSessions = true;
    next.selectedSessionId.reset();
    next.autoMatchSessionId.reset();
    next.createNewSession = false;
    setState(std::move(next));
    tasks().start(load(entityId.toStdString()));
}

// The id is taken by value, so the coroutine keeps its own copy through the wait.
QCoro::Task<> AcceptOpponentShareCubit::load(std::string entityId)
{
    QPointer self(this);
    auto loading = m_loader(entityId);
    auto sessions = co_await std::move(loading);
    // `self` turns null if the cubit was destroyed during the wait, so it has to be tested before
    // isClosed(), which uses the object.
    if (!self || isClosed())
        co_return;
    // A team chosen meanwhile takes over; this late answer goes.
    if (state().selectedEntityId != entityId)
        co_return;
    std::optional<std::string> proposal;
    const auto &preview = state().snapshot.acceptPreview;
    // Two empty optionals compare equal, so without this check a share without a fixture would
    // match the first game that has none either.
    if (preview && preview->competitionFixtureId && !preview->competitionFixtureId->empty())
        for (const auto &session : sessions)
            if (session.competitionFixtureId == preview->competitionFixtureId) {
                // The first match in the loader's order wins.
                proposal = session.id;
                break;
            }
    // The proposal replaces a game chosen while loading, even when there is none to propose.
    // `createNewSession` stays as the user left it, so a proposal and a new game can both be set;
    // sessions() and send() then let the new game win.
    auto next = state();
    next.sessions = std::move(sessions);
    next.loadingSessions = false;
    next.autoMatchSessionId = proposal;
    next.selectedSessionId = proposal;
    setState(std::move(next));
}

void AcceptOpponentShareCubit::selectExistingSession(const QString &sessionId)
{
    auto next = state();
    next.selectedSessionId = sessionId.toStdString();
    next.createNewSession = false;
    setState(std::move(next));
}

// Clears the chosen game but keeps the proposal, so its row is still marked as suggested.
void AcceptOpponentShareCubit::selectNewSession()
{
    auto next = state();
    next.createNewSession = true;
    next.selectedSessionId.reset();
    setState(std::move(next));
}

void AcceptOpponentShareCubit::setIncludeEvents(bool include)
{
    auto next = state();
    next.includeEvents = include;
    setState(std::move(next));
}

// The phase changes before send starts, so a second tap finds canSubmit false. The previous
// failure is cleared along with it.
void AcceptOpponentShareCubit::submit()
{
    if (!state().canSubmit())
        return;
    auto next = state();
    next.phase = AcceptSharePhase::Submitting;
    next.failure.reset();
    setState(std::move(next));
    tasks().start(send());
}

QCoro::Task<> AcceptOpponentShareCubit::send()
{
    QPointer self(this);
    // Refers to the live state, so it is read only before the wait. The answer is later written to
    // a fresh copy, which keeps what changed in between.
    const auto &current = state();
    // A new game always takes the events over; an existing one only when asked to.
    const bool existing = !current.createNewSession && current.selectedSessionId.has_value();
    const std::string eventsSnapshot = existing && !current.includeEvents ? "none" : "auto";
    // Stays empty for a new game, even when a proposal is still selected.
    std::optional<std::string> targetSession;
    if (!current.createNewSession)
        targetSession = current.selectedSessionId;
    // The copy keeps the repository alive through the wait, even if the cubit is destroyed
    // meanwhile.
    const auto repository = m_repository;
    // The selected team can be dereferenced because submit has just passed canSubmit.
    auto accepting = repository->acceptOpponentShare(eventsSnapshot, *current.selectedEntityId,
                                                     targetSession, m_token);
    const auto answer = co_await std::move(accepting);
    if (!self || isClosed())
        co_return;
    auto next = state();
    // Three endings: no answer means a transport failure, an accepted outcome is the success, and
    // any other outcome is a refusal by the server. Each failure fills just one of the two fields
    // of AcceptShareFailure.
    if (!answer) {
        logger().warning(std::string("Accept transport failure: ") + answer.failure().kindName());
        next.phase = AcceptSharePhase::Failure;
        next.failure = AcceptShareFailure{std::nullopt, answer.failure()};
    } else if (const auto *accepted = std::get_if<AcceptShareAccepted>(&answer.value())) {
        next.phase = AcceptSharePhase::Success;
        next.acceptedSessionId = accepted->targetSessionId;
    } else {
        logger().warning(std::string("Accept rejected by server: ") +
                         outcomeTypeName(answer.value()));
        next.phase = AcceptSharePhase::Failure;
        next.failure = AcceptShareFailure{answer.value(), std::nullopt};
    }
    setState(std::move(next));
}

// Team, game and options are kept, so the user can correct the choice and submit again.
void AcceptOpponentShareCubit::backToForm()
{
    auto next = state();
    next.phase = AcceptSharePhase::Form;
    next.failure.reset();
    setState(std::move(next));
}

// An empty outcome means transport, so that is settled before the visit dereferences it. Already
// linked, not found and forbidden pass on the code they carry; the other ids are fixed here, and
// outcomes without a branch give "unknown".
std::string AcceptOpponentShareCubit::failureKeyIdOf(const AcceptShareFailure &failure)
{
    if (!failure.outcome)
        return "transport";
    return std::visit(
        [](const auto &outcome) -> std::string {
            using T = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<T, AcceptShareQuotaInsufficient>)
                return "quota_insufficient";
            else if constexpr (std::is_same_v<T, AcceptShareSportMismatch>)
                return "sport_mismatch";
            else if constexpr (std::is_same_v<T, AcceptShareAlreadyLinked> ||
                               std::is_same_v<T, AcceptShareNotFound> ||
                               std::is_same_v<T, AcceptShareForbidden>)
                return outcome.code;
            else if constexpr (std::is_same_v<T, AcceptShareEntityDeleting>)
                return "entity_deleting";
            else if constexpr (std::is_same_v<T, AcceptShareOwnOrg>)
                return "own_org";
            else
                return "unknown";
        },
        *failure.outcome);
}

// Only three refusals have a text of their own. The others and transport failures share the last
// one, and only failureKeyIdOf tells them apart.
QString AcceptOpponentShareCubit::failureTextOf(const AcceptShareFailure &failure)
{
    if (failure.outcome) {
        if (std::holds_alternative<AcceptShareQuotaInsufficient>(*failure.outcome))
            return tr("Not enough storage in this team.");
        if (std::holds_alternative<AcceptShareSportMismatch>(*failure.outcome))
            return tr("Different sport — link without taking over the events.");
        if (std::holds_alternative<AcceptShareAlreadyLinked>(*failure.outcome))
            return tr("This game is already linked.");
    }
    return tr("Couldn't link the game. Please try again.");
}

QString AcceptOpponentShareCubit::summary() const
{
    const auto &snapshot = state().snapshot;
    QStringList parts;
    // `part` points to an optional string, so one star reaches the optional and two its text.
    // Missing and empty names are skipped, so no separator is left dangling: a club without a team
    // name gives "Club · Title".
    for (const auto *part : {&snapshot.orgName, &snapshot.entityName})
        if (*part && !(*part)->empty())
            parts << QString::fromStdString(**part);
    if (!snapshot.sessionTitle.empty())
        parts << QString::fromStdString(snapshot.sessionTitle);
    return parts.join(QStringLiteral(" · "));
}

QString AcceptOpponentShareCubit::storageEstimate() const
{
    const auto &preview = state().snapshot.acceptPreview;
    if (!preview)
        return {};
    // One decimal with a decimal point in both languages.
    char hours[32];
    // An estimate of 2.46 becomes "2.5". A number too long for the buffer is cut, not written past
    // its end.
    std::snprintf(hours, sizeof hours, "%.1f", preview->estimatedHours);
    return tr("Estimated storage") + QStringLiteral(": ≈ ") + QString::fromLatin1(hours) +
           QLatin1Char(' ') + tr("h");
}

// While no team is selected the comparison is false for each row, as an empty optional equals no
// string.
QVariantList AcceptOpponentShareCubit::entities() const
{
    QVariantList rows;
    for (const auto &entity : state().entities)
        rows.append(
            QVariantMap{{QStringLiteral("id"), QString::fromStdString(entity.id)},
                        {QStringLiteral("name"), QString::fromStdString(entity.name)},
                        {QStringLiteral("selected"), state().selectedEntityId == entity.id}});
    return rows;
}

QVariantList AcceptOpponentShareCubit::sessions() const
{
    QVariantList rows;
    // The proposal that load selects may coexist with a new game, so `selected` also checks
    // `createNewSession`; otherwise a game would look chosen although send ignores it.
    const auto &s = state();
    for (const auto &session : s.sessions)
        rows.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(session.id)},
                                {QStringLiteral("title"), QString::fromStdString(session.title)},
                                {QStringLiteral("suggested"), s.autoMatchSessionId == session.id},
                                {QStringLiteral("selected"),
                                 !s.createNewSession && s.selectedSessionId == session.id}});
    return rows;
}

// Runs after each state change. The model objects stay the same for the cubit's life, as their QML
// properties are constant, and only their rows are replaced.
void AcceptOpponentShareCubit::publishRows()
{
    m_entityRows->setRows(entities());
    m_sessionRows->setRows(sessions());
}

// Follows the choice in send: the option counts only for an existing game, whether the user picked
// it or load proposed it.
bool AcceptOpponentShareCubit::showsIncludeEvents() const
{
    return !state().createNewSession && state().selectedSessionId.has_value();
}

QString AcceptOpponentShareCubit::failureText() const
{
    return state().failure ? failureTextOf(*state().failure) : QString();
}

QString AcceptOpponentShareCubit::failureKeyId() const
{
    return state().failure ? QString::fromStdString(failureKeyIdOf(*state().failure)) : QString();
}

} // namespace zavro

#include "moc_accept_opponent_share_cubit.cpp"
