#pragma once

#include "domain/features/sharing/share_scene_payload.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zavro {

/// What a long share URL names; its path segment is "scene" or "session".
enum class ShareKind { Scene, Session };
const char *shareKindSegment(ShareKind kind);

/// A whole session shared by a long URL: only the fields every share carries.
struct ShareSessionPayload
{
    std::string sessionId;
    std::optional<std::string> organisationId;
    std::optional<std::string> entityId;
    std::optional<std::string> title;
    std::optional<std::string> sharerName;
    std::optional<std::string> thumbnailUrl;

    bool operator==(const ShareSessionPayload &) const = default;
};

using SharePayload = std::variant<ShareScenePayload, ShareSessionPayload>;

/// Why a long URL could not be read; the first failing step of the parse decides.
enum class LongUrlParseError {
    InvalidPath,
    UnknownKind,
    MissingVersion,
    UnsupportedVersion,
    MissingRequiredParam
};
const char *longUrlParseErrorName(LongUrlParseError error);

struct LongUrlParseSuccess
{
    SharePayload payload;
    bool operator==(const LongUrlParseSuccess &) const = default;
};
struct LongUrlParseFailure
{
    LongUrlParseError error = LongUrlParseError::InvalidPath;
    bool operator==(const LongUrlParseFailure &) const = default;
};
using LongUrlParseResult = std::variant<LongUrlParseSuccess, LongUrlParseFailure>;

/// Builds the long scene URL and the session share URL under the landing base URL.
class LongUrlBuilder
{
public:
    static constexpr int currentVersion = 1;
    explicit LongUrlBuilder(std::string landingBaseUrl, int version = currentVersion);

    /// `<landing>/share/scene?v=1&ses=…&vid=…&start=…&dur=…` and then, each only when present and
    /// not empty, org, ent, t, c and thumb. Title, sharer name and thumbnail are trimmed and cut
    /// to 80, 40 and 512 UTF-16 units, never inside a surrogate pair.
    std::string build(const ShareScenePayload &payload) const;
    /// `<landing>/share/session?v=1&share=<token>`; tokens are base64url and need no encoding.
    std::string buildSessionShare(std::string_view token) const;

private:
    std::string m_base;
    int m_version;
};

/// Reads a long URL back into its payload. Never throws: every problem is a failure result.
class LongUrlParser
{
public:
    explicit LongUrlParser(int supportedVersion = LongUrlBuilder::currentVersion)
        : m_supportedVersion(supportedVersion)
    {}

    /// Scheme and host are not examined. Query values are form-decoded; start and duration must
    /// be finite and fit whole milliseconds in 64 bits.
    LongUrlParseResult parse(std::string_view url) const;

private:
    int m_supportedVersion;
};

/// The short URL of a share code under the short-link base URL.
class ShortUrlBuilder
{
public:
    explicit ShortUrlBuilder(std::string shortLinkBaseUrl);
    std::string build(std::string_view code) const;

private:
    std::string m_base;
};

/// `text` as a form-encoded query component: UTF-8 bytes, letters, digits and "-._~" kept, a
/// space as "+", every other byte as "%XX" in upper case.
std::string formEncodeComponent(std::string_view text);

/// `text` trimmed of surrounding white space and cut to at most `maxUnits` UTF-16 code units at a
/// code-point boundary.
std::string trimmedAndCutUtf16(std::string_view text, int maxUnits);

} // namespace zavro
