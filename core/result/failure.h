#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

/// Marker for exception types that are normal in the field (a dropped socket, a time-out): they are
/// logged at warning and never reported as errors. Failure kinds carry the same marker as a flag.
struct ExpectedFailure
{
    virtual ~ExpectedFailure() = default;
};

enum class FailureKind {
    Unknown,
    Network,
    Server,
    Unauthorized,
    PermissionDenied,
    NotFound,
    Conflict,
    Validation,
    RateLimited,
    Decoding,
    Cancelled,
    NotAvailable,
    UnsupportedOperation,
    WrongCredentials,
    InvalidCredentials,
    EmailTaken,
    KeycloakUnreachable,
    ParkedAccountChanges,
    SourceUnavailable,
    PlaybackOpen,
    LiveStreamUnavailable,
    ScenePlaybackUnavailable,
    UnsupportedVideoResolution,
    DownloadSourceNotReady,
    NoDownloadSource,
    MobileDataDownloadBlocked,
    DiskNearFull,
    StorageBudgetExceeded,
    DatabaseUnavailable,
};

/// The class name of a kind as it appears in text forms and logs ("NetworkFailure", "Cancelled").
const char *failureKindName(FailureKind kind);

enum class LiveStreamUnavailableReason {
    NetworkError,
    AuthorizationFailed,
    UpstreamGone,
    Timeout,
    NoReachableSource
};
enum class ScenePlaybackUnavailableReason {
    OutsideKnownTime,
    NotDownloaded,
    LocalRangeEndsAt,
    ArchiveUpdating,
    MissingSegments,
    LegacyDownload,
    SourceUnreachable,
};
/// Why the local database could not be opened, for the start-up's failure window: each reason
/// asks the user for something else (restore a backup, free the folder, update the program,
/// close the other copy).
enum class DatabaseUnavailableReason {
    /// The file is damaged, not a database, or cannot be read.
    Unreadable,
    /// The file or its folder takes no writes (permissions, read-only media, a folder that cannot
    /// be created).
    NotWritable,
    /// The file was written by a newer version of the program; it is left as it is.
    NewerVersion,
    /// Another connection held the file locked for longer than the busy time-out.
    Busy,
};
const char *liveStreamUnavailableReasonName(LiveStreamUnavailableReason reason);
const char *scenePlaybackUnavailableReasonName(ScenePlaybackUnavailableReason reason);
const char *databaseUnavailableReasonName(DatabaseUnavailableReason reason);

struct ServerDetails
{
    int statusCode = 0;
    std::string statusMessage;
};
struct ConflictDetails
{
    std::optional<std::string> code;
};
struct ValidationDetails
{
    std::map<std::string, std::vector<std::string>> fieldErrors;
};
struct RateLimitedDetails
{
    std::optional<std::chrono::milliseconds> retryAfter;
};
struct NotAvailableDetails
{
    std::string subject;
};
struct ParkedAccountChangesDetails
{
    std::optional<std::string> accountLabel;
    std::int64_t unsyncedChanges = 0;
};
struct SourceUnavailableDetails
{
    std::optional<int> statusCode;
};
struct LiveStreamUnavailableDetails
{
    LiveStreamUnavailableReason reason = LiveStreamUnavailableReason::NetworkError;
    std::optional<int> lastStatus;
};
struct ScenePlaybackUnavailableDetails
{
    ScenePlaybackUnavailableReason reason = ScenePlaybackUnavailableReason::SourceUnreachable;
    std::chrono::milliseconds requestedPosition{0};
    std::optional<std::chrono::milliseconds> availableUntil;
};
struct StorageBudgetExceededDetails
{
    std::int64_t shortBy = 0;
};
struct DatabaseUnavailableDetails
{
    DatabaseUnavailableReason reason = DatabaseUnavailableReason::Unreadable;
};

using FailureDetails = std::variant<std::monostate, ServerDetails, ConflictDetails,
                                    ValidationDetails, RateLimitedDetails, NotAvailableDetails,
                                    ParkedAccountChangesDetails, SourceUnavailableDetails,
                                    LiveStreamUnavailableDetails, ScenePlaybackUnavailableDetails,
                                    StorageBudgetExceededDetails, DatabaseUnavailableDetails>;

/// A typed description of what went wrong. Immutable and cheap to copy: copies share one object,
/// and two failures are the same only when they are copies of one (`isSameAs`); there is no value
/// equality, so a new failure with equal fields is always a new state for a container.
class Failure
{
public:
    FailureKind kind() const;
    const char *kindName() const { return failureKindName(kind()); }
    const std::optional<std::string> &message() const;
    /// The message, else the kind's name: the short form a log line gives.
    std::string messageOrKind() const { return message().value_or(kindName()); }
    /// Diagnostic details for logs and support; null when the failure was made without them.
    const nlohmann::ordered_json *supportData() const;
    const FailureDetails &details() const;
    template <typename D> const D *detailsAs() const { return std::get_if<D>(&details()); }
    /// The kind carries the expected-in-the-field marker.
    bool isExpected() const;
    bool isSameAs(const Failure &other) const { return m_data == other.m_data; }
    /// "NetworkFailure(message: ..., supportData: ...)", with "null" for what is missing.
    std::string toString() const;

    /// A copy with more diagnostic details (merged over the present ones); the kind and fields
    /// stay.
    Failure withSupportData(const nlohmann::ordered_json &extra) const;

    static Failure make(FailureKind kind, std::optional<std::string> message = std::nullopt,
                        FailureDetails details = {});
    static Failure make(FailureKind kind, std::optional<std::string> message,
                        FailureDetails details, const nlohmann::ordered_json &supportData);

    static Failure unknown(std::optional<std::string> message = std::nullopt);
    static Failure network(std::optional<std::string> message = std::nullopt);
    static Failure server(int statusCode, std::string statusMessage,
                          std::optional<std::string> message = std::nullopt);
    static Failure unauthorized(std::optional<std::string> message = std::nullopt);
    static Failure permissionDenied(std::optional<std::string> message = std::nullopt);
    static Failure notFound(std::optional<std::string> message = std::nullopt);
    static Failure conflict(std::optional<std::string> code = std::nullopt,
                            std::optional<std::string> message = std::nullopt);
    static Failure validation(std::map<std::string, std::vector<std::string>> fieldErrors = {},
                              std::optional<std::string> message = std::nullopt);
    static Failure rateLimited(std::optional<std::chrono::milliseconds> retryAfter = std::nullopt,
                               std::optional<std::string> message = std::nullopt);
    static Failure decoding(std::optional<std::string> message = std::nullopt);
    static Failure cancelled(std::optional<std::string> message = std::nullopt);
    static Failure notAvailable(std::string subject,
                                std::optional<std::string> message = std::nullopt);
    static Failure unsupportedOperation(std::optional<std::string> message = std::nullopt);
    static Failure wrongCredentials(std::optional<std::string> message = std::nullopt);
    static Failure invalidCredentials(std::optional<std::string> message = std::nullopt);
    static Failure emailTaken(std::optional<std::string> message = std::nullopt);
    static Failure keycloakUnreachable(std::optional<std::string> message = std::nullopt);
    static Failure parkedAccountChanges(std::optional<std::string> accountLabel,
                                        std::int64_t unsyncedChanges,
                                        std::optional<std::string> message = std::nullopt);
    static Failure sourceUnavailable(std::optional<int> statusCode,
                                     std::optional<std::string> message = std::nullopt);
    static Failure playbackOpen(std::optional<std::string> message = std::nullopt);
    static Failure liveStreamUnavailable(LiveStreamUnavailableReason reason,
                                         std::optional<int> lastStatus = std::nullopt);
    static Failure
    scenePlaybackUnavailable(ScenePlaybackUnavailableReason reason,
                             std::chrono::milliseconds requestedPosition,
                             std::optional<std::chrono::milliseconds> availableUntil = std::nullopt,
                             std::optional<std::string> message = std::nullopt);
    static Failure unsupportedVideoResolution(std::optional<std::string> message = std::nullopt);
    static Failure downloadSourceNotReady(std::optional<std::string> message = std::nullopt);
    static Failure noDownloadSource(std::optional<std::string> message = std::nullopt);
    static Failure mobileDataDownloadBlocked(std::optional<std::string> message = std::nullopt);
    static Failure diskNearFull(std::optional<std::string> message = std::nullopt);
    static Failure storageBudgetExceeded(std::int64_t shortBy,
                                         std::optional<std::string> message = std::nullopt);
    static Failure databaseUnavailable(DatabaseUnavailableReason reason,
                                       std::optional<std::string> message = std::nullopt);

    struct Data;

private:
    explicit Failure(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> m_data;
};

/// A thrown Failure, for the few edges (stream errors, task exceptions) that carry one as an
/// exception.
class FailureException : public std::exception
{
public:
    explicit FailureException(Failure failure);
    const Failure &failure() const { return m_failure; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    Failure m_failure;
    std::string m_text;
};

/// The platform networking layer's socket error; expected in the field.
class SocketException : public std::runtime_error, public ExpectedFailure
{
public:
    using std::runtime_error::runtime_error;
};

/// A deadline passed; expected in the field.
class TimeoutException : public std::runtime_error, public ExpectedFailure
{
public:
    using std::runtime_error::runtime_error;
};

/// True for a failure of an expected kind, a socket exception or a time-out; false for null.
bool isExpectedFailure(const Failure *failure);
bool isExpectedFailure(const Failure &failure);
bool isExpectedFailure(const std::exception &error);
bool isExpectedFailure(const std::exception_ptr &error);

/// True only for a socket exception whose text starts "Connection attempt cancelled".
bool isCancelledConnectionAttempt(const std::exception &error);
bool isCancelledConnectionAttempt(const std::exception_ptr &error);

/// The failure an arbitrary exception stands for: a thrown Failure as it is, anything else an
/// UnknownFailure whose message is the exception's text.
Failure failureFromException(const std::exception_ptr &error);

} // namespace zavro
