#pragma once

#include "core/result/result.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// An error line of the engine that never counts as a failure: it contains "Cannot reuse HTTP
/// connection for different host".
bool isRecoverableMpvError(std::string_view line);

/// Whether an engine log line says that the media playing now failed to open: a trimmed line
/// "Failed to open <target>" (single-quoted, double-quoted or bare, a bare target losing one final
/// dot) whose target is `currentUrl` as text or as a parsed URL, or, for a loopback playback URL
/// (playback/v1/<handle>/<track>/<archive|live>/manifest.m3u8 on localhost, ::1 or 127.x.y.z over
/// http), one of its ".ts" segments (fifth segment "segments", "archive" or "live") of the same
/// handle and track with the same non-negative command_scope and command_generation.
bool isCurrentMpvOpenFailure(std::string_view line, const std::optional<std::string> &currentUrl);

/// `text` with every occurrence of `playbackUrl` (when given and not empty) replaced by
/// "<redacted-playback-url>", then every other http(s) or rtsp(s) URL by "<redacted-url>".
std::string redactPlaybackUrls(std::string_view text,
                               const std::optional<std::string> &playbackUrl = std::nullopt);

/// What an engine log line may show anywhere outside the process: playback URLs redacted, the
/// query cut from HTTP request lines ("GET /path?query HTTP/1.1" keeps "GET /path HTTP/1.1"), and
/// secrets masked by the core redactor. Cheap tests run first, so a line without a URL, a query or
/// a secret word meets no regular expression.
std::string redactMpvLogText(std::string_view text,
                             const std::optional<std::string> &playbackUrl = std::nullopt);

/// The query cut from HTTP request lines only (see redactMpvLogText); no other change.
std::string cutRequestLineQueries(std::string_view text);

/// Success for an http or https URL with a host, and for an rtsp or rtsps URL with a host (camera
/// previews); any other URL is a PlaybackOpenFailure before it reaches the engine.
Result<void> checkOpenableUrl(std::string_view url);

/// The request headers the engine may send: credentials (Authorization, cookies, tokens, keys)
/// are dropped, because the media server adds upstream credentials itself.
std::map<std::string, std::string>
headersForEngine(const std::map<std::string, std::string> &headers);

} // namespace zavro
