#pragma once

#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zavro {

class TimerSource;
class ZavroLogger;

// The frame every call of `RecorderLocalApiHttp` shares, whichever of its source files it is in:
// one short-lived client per call and strict reads of the answer.
namespace detail {

/// The one logger of every `RecorderLocalApiHttp` call, whichever source file it is in.
const ZavroLogger &recorderLocalApiLogger();

/// A value of the answer holds another JSON type than the one it must have.
class WrongType : public std::runtime_error
{
public:
    explicit WrongType(const std::string &key) : std::runtime_error(key + " has the wrong type") {}
};

/// Absent and null are none; a text is the value; any other type fails the operation.
std::optional<std::string> optionalText(const nlohmann::ordered_json &object, const char *key);
/// Absent and null are none; `true` is a boolean, 1 is not.
std::optional<bool> optionalBool(const nlohmann::ordered_json &object, const char *key);

HttpTimeouts timeouts(std::chrono::milliseconds connect,
                      std::optional<std::chrono::milliseconds> receive,
                      std::optional<std::chrono::milliseconds> send);

/// One exchange's outcome as the operations read it.
struct Reply
{
    /// The client could not be made for this base URL (not a box address): no request went out.
    bool refused = false;
    RestAnswer answer;

    bool ok() const { return !refused && answer.response.has_value(); }
    /// An answer with a status outside 2xx, or a transport failure.
    bool httpFailure() const { return !refused && answer.error.has_value(); }
    int status() const;
    /// A 2xx body that is not JSON fails like an unreadable answer.
    bool unreadable() const { return ok() && answer.body && !answer.bodyIsJson; }
    /// The answer object; an empty body counts as an empty object, any other JSON as a type error.
    nlohmann::ordered_json object() const;
    /// The text under "error" of an error answer whose body is a JSON object; none otherwise.
    std::optional<std::string> errorCode() const;
    /// Status and kind, never the body.
    std::string describe() const;
};

QCoro::Task<Reply> exchange(std::string baseUrl, std::optional<std::string> token,
                            RequestMethod method, std::string path,
                            std::optional<nlohmann::ordered_json> body, HttpTimeouts limits,
                            std::shared_ptr<TimerSource> timers, bool absolute = false);

} // namespace detail
} // namespace zavro
