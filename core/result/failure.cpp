/*
 * Failures are built, described and classified here. The named factories pack their arguments into
 * a kind, an optional message and typed details, and hand them to make, which freezes them in one
 * shared block that the accessors read. Adding support data makes a new failure and leaves the old
 * one as it was. The free functions at the end work on exceptions: they unpack an exception
 * pointer by rethrowing it, decide whether the error is expected, and turn what was thrown back
 * into a failure.
 */
#include "core/result/failure.h"

#include <nlohmann/json.hpp>

#include <typeinfo>

namespace zavro {

// Held through a pointer to const and not changed once make has filled it, so failures can share
// one block.
struct Failure::Data
{
    FailureKind kind;
    std::optional<std::string> message;
    FailureDetails details;
    // None is not the same as an empty object: toString prints "null" for the first and "{}" for
    // the second.
    std::optional<nlohmann::ordered_json> supportData;
};

namespace {

// The pointer must not be null; make always supplies a block.
const Failure::Data &dataOf(const std::shared_ptr<const Failure::Data> &data)
{
    return *data;
}

// Dart-like text of plain data, as failures print their details: {key: value, ...}, [a, b].
std::string plainText(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return "null";
    // The raw text is taken because dump would add quotes and escapes. So {"host": "a", "codes":
    // [1, 2]} prints as {host: a, codes: [1, 2]}.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        // ordered_json keeps the order of insertion, so the keys print in the order they were
        // added.
        for (const auto &[key, item] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += key + ": " + plainText(item);
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out += ", ";
            first = false;
            out += plainText(item);
        }
        return out + "]";
    }
    // Only numbers, booleans and the library's rarer kinds get here; dump writes 404 as 404 and
    // true as true.
    return value.dump();
}

} // namespace

// These names open the text of toString. There is no default label, so a compiler can warn when a
// new kind lacks a name; the last return serves values outside the enum.
const char *failureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Unknown: return "UnknownFailure";
    case FailureKind::Network: return "NetworkFailure";
    case FailureKind::Server: return "ServerFailure";
    case FailureKind::Unauthorized: return "UnauthorizedFailure";
    case FailureKind::PermissionDenied: return "PermissionDeniedFailure";
    case FailureKind::NotFound: return "NotFoundFailure";
    case FailureKind::Conflict: return "ConflictFailure";
    case FailureKind::Validation: return "ValidationFailure";
    case FailureKind::RateLimited: return "RateLimitedFailure";
    case FailureKind::Decoding: return "DecodingFailure";
    // This name, like NotAvailable, WrongCredentials and LiveStreamUnavailable, has no "Failure"
    // suffix, so the text cannot be derived from the kind by a fixed rule.
    case FailureKind::Cancelled: return "Cancelled";
    case FailureKind::NotAvailable: return "NotAvailable";
    case FailureKind::UnsupportedOperation: return "UnsupportedOperationFailure";
    case FailureKind::WrongCredentials: return "WrongCredentials";
    case FailureKind::InvalidCredentials: return "InvalidCredentialsFailure";
    case FailureKind::EmailTaken: return "EmailTakenFailure";
    case FailureKind::KeycloakUnreachable: return "KeycloakUnreachableFailure";
    case FailureKind::ParkedAccountChanges: return "ParkedAccountChangesFailure";
    case FailureKind::SourceUnavailable: return "SourceUnavailableFailure";
    case FailureKind::PlaybackOpen: return "PlaybackOpenFailure";
    case FailureKind::LiveStreamUnavailable: return "LiveStreamUnavailable";
    case FailureKind::ScenePlaybackUnavailable: return "ScenePlaybackUnavailableFailure";
    case FailureKind::UnsupportedVideoResolution: return "UnsupportedVideoResolutionFailure";
    case FailureKind::DownloadSourceNotReady: return "DownloadSourceNotReadyFailure";
    case FailureKind::NoDownloadSource: return "NoDownloadSourceFailure";
    case FailureKind::MobileDataDownloadBlocked: return "MobileDataDownloadBlockedFailure";
    case FailureKind::DiskNearFull: return "DiskNearFullFailure";
    case FailureKind::StorageBudgetExceeded: return "StorageBudgetExceededFailure";
    case FailureKind::DatabaseUnavailable: return "DatabaseUnavailableFailure";
    }
    return "UnknownFailure";
}

// The name becomes part of the message that liveStreamUnavailable builds, so renaming one changes
// that message too.
const char *liveStreamUnavailableReasonName(LiveStreamUnavailableReason reason)
{
    switch (reason) {
    case LiveStreamUnavailableReason::NetworkError: return "networkError";
    case LiveStreamUnavailableReason::AuthorizationFailed: return "authorizationFailed";
    case LiveStreamUnavailableReason::UpstreamGone: return "upstreamGone";
    case LiveStreamUnavailableReason::Timeout: return "timeout";
    case LiveStreamUnavailableReason::NoReachableSource: return "noReachableSource";
    }
    // A value outside the enum reads as a network error.
    return "networkError";
}

const char *scenePlaybackUnavailableReasonName(ScenePlaybackUnavailableReason reason)
{
    switch (reason) {
    case ScenePlaybackUnavailableReason::OutsideKnownTime: return "outsideKnownTime";
    case ScenePlaybackUnavailableReason::NotDownloaded: return "notDownloaded";
    case ScenePlaybackUnavailableReason::LocalRangeEndsAt: return "localRangeEndsAt";
    case ScenePlaybackUnavailableReason::ArchiveUpdating: return "archiveUpdating";
    case ScenePlaybackUnavailableReason::MissingSegments: return "missingSegments";
    case ScenePlaybackUnavailableReason::LegacyDownload: return "legacyDownload";
    case ScenePlaybackUnavailableReason::SourceUnreachable: return "sourceUnreachable";
    }
    // A value outside the enum reads as an unreachable source.
    return "sourceUnreachable";
}

const char *databaseUnavailableReasonName(DatabaseUnavailableReason reason)
{
    switch (reason) {
    case DatabaseUnavailableReason::Unreadable: return "unreadable";
    case DatabaseUnavailableReason::NotWritable: return "notWritable";
    case DatabaseUnavailableReason::NewerVersion: return "newerVersion";
    case DatabaseUnavailableReason::Busy: return "busy";
    }
    // A value outside the enum reads as an unreadable database.
    return "unreadable";
}

Failure::Failure(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

FailureKind Failure::kind() const
{
    return dataOf(m_data).kind;
}
// The reference points into the shared block and is valid only as long as some failure still holds
// that block.
const std::optional<std::string> &Failure::message() const
{
    return dataOf(m_data).message;
}
const FailureDetails &Failure::details() const
{
    return dataOf(m_data).details;
}

// Null when there is no support data. Otherwise the pointer is borrowed from the shared block:
// callers must not delete it or keep it beyond the failure's life.
const nlohmann::ordered_json *Failure::supportData() const
{
    const auto &support = dataOf(m_data).supportData;
    return support ? &*support : nullptr;
}

bool Failure::isExpected() const
{
    // Kinds that are part of normal life in the field: unreachable hosts, dropped transports,
    // superseded work and an identity server that is down. They are warnings, not error reports.
    switch (kind()) {
    case FailureKind::Network:
    case FailureKind::Cancelled:
    case FailureKind::SourceUnavailable:
    case FailureKind::KeycloakUnreachable: return true;
    // A kind added later counts as unexpected until it is listed above.
    default: return false;
    }
}

// The typed details are not printed, so a status code or a subject shows up only if the message
// names it. Example: notFound("Path leaves its root") gives NotFoundFailure(message: Path leaves
// its root, supportData: null).
std::string Failure::toString() const
{
    const auto &data = dataOf(m_data);
    std::string out = failureKindName(data.kind);
    out += "(message: ";
    out += data.message ? *data.message : "null";
    out += ", supportData: ";
    out += data.supportData ? plainText(*data.supportData) : "null";
    out += ")";
    return out;
}

// Kind, message and details carry over unchanged. On a shared key the new value wins: {a: 1} with
// {a: 2, b: 3} gives {a: 2, b: 3}.
Failure Failure::withSupportData(const nlohmann::ordered_json &extra) const
{
    const auto &data = dataOf(m_data);
    // The merge works on a copy, because other failures may share the stored data.
    nlohmann::ordered_json merged =
        data.supportData ? *data.supportData : nlohmann::ordered_json::object();
    // Anything but an object has no keys to merge and is ignored. A failure without support data
    // still comes out with an empty object.
    if (extra.is_object()) {
        for (const auto &[key, value] : extra.items())
            merged[key] = value;
    }
    return make(data.kind, data.message, data.details, merged);
}

// The factories below all come through this overload, so a fresh failure carries no support data
// until withSupportData adds some.
Failure Failure::make(FailureKind kind, std::optional<std::string> message, FailureDetails details)
{
    return Failure(std::make_shared<const Data>(
        Data{kind, std::move(message), std::move(details), std::nullopt}));
}

// The support data is always present in the result, even when the JSON value passed in is null;
// supportData() then returns a pointer to that null value, not a null pointer.
Failure Failure::make(FailureKind kind, std::optional<std::string> message, FailureDetails details,
                      const nlohmann::ordered_json &supportData)
{
    return Failure(std::make_shared<const Data>(
        Data{kind, std::move(message), std::move(details), supportData}));
}

Failure Failure::unknown(std::optional<std::string> m)
{
    return make(FailureKind::Unknown, std::move(m));
}
Failure Failure::network(std::optional<std::string> m)
{
    return make(FailureKind::Network, std::move(m));
}
// The status code and its text go into the details only; the message is separate and may be none.
Failure Failure::server(int statusCode, std::string statusMessage, std::optional<std::string> m)
{
    return make(FailureKind::Server, std::move(m),
                ServerDetails{statusCode, std::move(statusMessage)});
}
Failure Failure::unauthorized(std::optional<std::string> m)
{
    return make(FailureKind::Unauthorized, std::move(m));
}
Failure Failure::permissionDenied(std::optional<std::string> m)
{
    return make(FailureKind::PermissionDenied, std::move(m));
}
Failure Failure::notFound(std::optional<std::string> m)
{
    return make(FailureKind::NotFound, std::move(m));
}
Failure Failure::conflict(std::optional<std::string> code, std::optional<std::string> m)
{
    return make(FailureKind::Conflict, std::move(m), ConflictDetails{std::move(code)});
}
Failure Failure::validation(std::map<std::string, std::vector<std::string>> fieldErrors,
                            std::optional<std::string> m)
{
    return make(FailureKind::Validation, std::move(m), ValidationDetails{std::move(fieldErrors)});
}
// The wait is stored as given, and none stays none: no default wait is filled in here.
Failure Failure::rateLimited(std::optional<std::chrono::milliseconds> retryAfter,
                             std::optional<std::string> m)
{
    return make(FailureKind::RateLimited, std::move(m), RateLimitedDetails{retryAfter});
}
Failure Failure::decoding(std::optional<std::string> m)
{
    return make(FailureKind::Decoding, std::move(m));
}
Failure Failure::cancelled(std::optional<std::string> m)
{
    return make(FailureKind::Cancelled, std::move(m));
}
// The subject is kept in the details and does not appear in toString, so the message has to make
// sense without it.
Failure Failure::notAvailable(std::string subject, std::optional<std::string> m)
{
    return make(FailureKind::NotAvailable, std::move(m), NotAvailableDetails{std::move(subject)});
}
Failure Failure::unsupportedOperation(std::optional<std::string> m)
{
    return make(FailureKind::UnsupportedOperation, std::move(m));
}
Failure Failure::wrongCredentials(std::optional<std::string> m)
{
    return make(FailureKind::WrongCredentials, std::move(m));
}
Failure Failure::invalidCredentials(std::optional<std::string> m)
{
    return make(FailureKind::InvalidCredentials, std::move(m));
}
Failure Failure::emailTaken(std::optional<std::string> m)
{
    return make(FailureKind::EmailTaken, std::move(m));
}
Failure Failure::keycloakUnreachable(std::optional<std::string> m)
{
    return make(FailureKind::KeycloakUnreachable, std::move(m));
}
Failure Failure::parkedAccountChanges(std::optional<std::string> accountLabel,
                                      std::int64_t unsyncedChanges, std::optional<std::string> m)
{
    return make(FailureKind::ParkedAccountChanges, std::move(m),
                ParkedAccountChangesDetails{std::move(accountLabel), unsyncedChanges});
}
Failure Failure::sourceUnavailable(std::optional<int> statusCode, std::optional<std::string> m)
{
    return make(FailureKind::SourceUnavailable, std::move(m), SourceUnavailableDetails{statusCode});
}
Failure Failure::playbackOpen(std::optional<std::string> m)
{
    return make(FailureKind::PlaybackOpen, std::move(m));
}
// Takes no message, unlike the other factories, and builds one from the reason: Timeout gives
// "Live stream probe failed: timeout".
Failure Failure::liveStreamUnavailable(LiveStreamUnavailableReason reason,
                                       std::optional<int> lastStatus)
{
    return make(FailureKind::LiveStreamUnavailable,
                std::string("Live stream probe failed: ") + liveStreamUnavailableReasonName(reason),
                LiveStreamUnavailableDetails{reason, lastStatus});
}
Failure Failure::scenePlaybackUnavailable(ScenePlaybackUnavailableReason reason,
                                          std::chrono::milliseconds requestedPosition,
                                          std::optional<std::chrono::milliseconds> availableUntil,
                                          std::optional<std::string> m)
{
    return make(FailureKind::ScenePlaybackUnavailable, std::move(m),
                ScenePlaybackUnavailableDetails{reason, requestedPosition, availableUntil});
}
Failure Failure::unsupportedVideoResolution(std::optional<std::string> m)
{
    return make(FailureKind::UnsupportedVideoResolution, std::move(m));
}
Failure Failure::downloadSourceNotReady(std::optional<std::string> m)
{
    return make(FailureKind::DownloadSourceNotReady, std::move(m));
}
Failure Failure::noDownloadSource(std::optional<std::string> m)
{
    return make(FailureKind::NoDownloadSource, std::move(m));
}
Failure Failure::mobileDataDownloadBlocked(std::optional<std::string> m)
{
    return make(FailureKind::MobileDataDownloadBlocked, std::move(m));
}
Failure Failure::diskNearFull(std::optional<std::string> m)
{
    return make(FailureKind::DiskNearFull, std::move(m));
}
// The shortfall is stored as passed, with no check of its sign or range.
Failure Failure::storageBudgetExceeded(std::int64_t shortBy, std::optional<std::string> m)
{
    return make(FailureKind::StorageBudgetExceeded, std::move(m),
                StorageBudgetExceededDetails{shortBy});
}
Failure Failure::databaseUnavailable(DatabaseUnavailableReason reason, std::optional<std::string> m)
{
    return make(FailureKind::DatabaseUnavailable, std::move(m), DatabaseUnavailableDetails{reason});
}

// The text is made from the member because the parameter has already been moved from. Members are
// initialised in the order they are declared, so m_failure must come before m_text in the class.
FailureException::FailureException(Failure failure)
    : m_failure(std::move(failure)), m_text(m_failure.toString())
{}

bool isExpectedFailure(const Failure *failure)
{
    // No failure at all counts as not expected.
    return failure && failure->isExpected();
}
bool isExpectedFailure(const Failure &failure)
{
    return failure.isExpected();
}

bool isExpectedFailure(const std::exception &error)
{
    // A carried failure is judged by its kind alone, and this answer is final; the marker type
    // below is asked only for other exceptions.
    if (const auto *thrown = dynamic_cast<const FailureException *>(&error))
        return thrown->failure().isExpected();
    // The cast goes sideways, from std::exception to a marker the thrown class may also inherit,
    // so it depends on the object's real type.
    return dynamic_cast<const ExpectedFailure *>(&error) != nullptr;
}

bool isExpectedFailure(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined behaviour, so it is answered before the try.
    if (!error)
        return false;
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it is the way to reach the
        // object. The last handler takes whatever is left, so nothing escapes.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Picks the std::exception overload above, which also looks at the kind of a carried
        // failure.
        return isExpectedFailure(e);
    } catch (const ExpectedFailure &) {
        // Reached by marked types that do not derive from std::exception; the others were taken by
        // the first handler.
        return true;
    } catch (...) {
        return false;
    }
}

bool isCancelledConnectionAttempt(const std::exception &error)
{
    const auto *socket = dynamic_cast<const SocketException *>(&error);
    // Recognised by how the text starts, so anything may follow those words, but a change to the
    // wording where the exception is made would end the match. Another exception type gives a null
    // cast, and what() is not called.
    return socket && std::string_view(socket->what()).starts_with("Connection attempt cancelled");
}

bool isCancelledConnectionAttempt(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isCancelledConnectionAttempt(e);
    } catch (...) {
        // Something that is not a std::exception cannot be a SocketException seen through the cast
        // above, so the answer is no.
        return false;
    }
}

Failure failureFromException(const std::exception_ptr &error)
{
    if (!error)
        return Failure::unknown("null");
    try {
        // Handlers are tried in order, so FailureException stands first: its failure comes back
        // with kind, details and support data intact. Behind the general handler it would shrink
        // to an Unknown failure holding only text.
        std::rethrow_exception(error);
    } catch (const FailureException &e) {
        return e.failure();
    } catch (const std::exception &e) {
        // The text is copied into a string because what() points to memory owned by the exception.
        return Failure::unknown(std::string(e.what()));
    } catch (...) {
        return Failure::unknown("unknown exception");
    }
}

} // namespace zavro
