/*
 * Writes and reads the JSON text of an opponent code and checks the box address and session id in
 * it. Parsing runs from the outside in, through marker, version, required members and address
 * format, and the first step that fails picks the failure: text without the marker is `notZavro`,
 * never `malformed`. Optional metadata cannot make parsing fail. The character tests cast to
 * `unsigned char` because the `<cctype>` functions are undefined for negative values.
 */
#include "domain/features/sharing/opponent_local_payload.h"

#include "core/json/bounded_json.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *marker = "opponent_local";
// Written by `encode` and used by `parse` as an upper limit only: a lower number is read by the
// same rules.
constexpr std::int64_t currentVersion = 1;

/// The member as a non-empty text, else none.
std::optional<std::string> nonEmptyText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    auto text = found->get<std::string>();
    if (text.empty())
        return std::nullopt;
    return text;
}

// Accepts "box-7", but neither "-box" nor "my_box".
bool isDnsLabel(std::string_view label)
{
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (const char c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    return true;
}

bool isHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    std::size_t from = 0;
    while (true) {
        const auto dot = host.find('.', from);
        const auto label =
            host.substr(from, dot == std::string_view::npos ? host.npos : dot - from);
        // Empty labels fail here, which refuses "box..local" and also "box.local.", whose final
        // dot leaves an empty last label.
        if (!isDnsLabel(label))
            return false;
        if (dot == std::string_view::npos)
            return true;
        from = dot + 1;
    }
}

// Empty text is refused, so callers that go on to `std::stoi` never hand it a text without digits.
bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

/// Four decimal octets 0..255 without leading zeros.
bool isIpv4(std::string_view host)
{
    int parts = 0;
    std::size_t from = 0;
    // The bound includes `host.size()` so that a trailing dot is noticed: "1.2.3." gets one more
    // round with an empty part, which fails.
    while (from <= host.size()) {
        const auto dot = host.find('.', from);
        const auto part = host.substr(from, dot == std::string_view::npos ? host.npos : dot - from);
        // The digit and length tests come before `std::stoi`, which therefore sees one to three
        // digits and cannot throw. "01" fails for its leading zero, "256" for its value.
        if (!allDigits(part) || part.size() > 3 || (part.size() > 1 && part.front() == '0') ||
            std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        from = dot + 1;
    }
    return parts == 4;
}

bool isPort(std::string_view text)
{
    // Five digits at most keep the number within `int`. "65536" and "0" then fail the range test,
    // while "00080" passes as 80.
    if (!allDigits(text) || text.size() > 5)
        return false;
    const int port = std::stoi(std::string(text));
    return port >= 1 && port <= 65535;
}

} // namespace

// Accepts a host with an optional port, such as "box.local:8080". A scheme, path, user part or
// bracketed IPv6 address is refused, because its characters fit neither a label nor a port.
bool isPlainBoxAddress(std::string_view address)
{
    const auto colon = address.find(':');
    const auto host = address.substr(0, colon);
    // Everything after the first colon must be the port, so "box:" and "box:80:90" both fail.
    if (colon != std::string_view::npos && !isPort(address.substr(colon + 1)))
        return false;
    // A name whose labels are all digits is an address, and must be a valid one.
    bool numeric = !host.empty();
    for (const char c : host)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
            numeric = false;
    return numeric ? isIpv4(host) : isHostName(host);
}

bool isBoxSessionId(std::string_view id)
{
    // The first character must be a letter or digit, so "..", "-x" and ":1" are refused although
    // those signs are allowed further on.
    if (id.empty() || id.size() > 128 || !std::isalnum(static_cast<unsigned char>(id.front())))
        return false;
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' &&
            c != ':')
            return false;
    return true;
}

std::string OpponentLocalPayload::encode() const
{
    Json json;
    json["zavro"] = marker;
    json["v"] = currentVersion;
    json["wifi"] = Json{{"ssid", ssid}, {"key", key}};
    json["box"] = Json{{"mdns", boxAddress}, {"session_id", sessionId}};
    json["share"] = share;
    // The metadata object is written only when it has something to hold.
    if (title || start) {
        Json meta = Json::object();
        if (title)
            meta["title"] = *title;
        if (start)
            meta["starts_at"] = formatIsoTimeUtc(*start);
        json["meta"] = std::move(meta);
    }
    return BoundedJson::dump(json);
}

OpponentLocalParseResult OpponentLocalPayload::parse(std::string_view text)
{
    auto parsed = BoundedJson::parse(text);
    if (!parsed || !parsed->is_object())
        return OpponentLocalParseFailure::notZavro;
    const Json &json = *parsed;
    const auto kind = json.find("zavro");
    if (kind == json.end() || !kind->is_string() || kind->get<std::string>() != marker)
        return OpponentLocalParseFailure::notZavro;

    const auto version = json.find("v");
    // A version given as text or as 1.0 is not an integer and counts as malformed.
    if (version == json.end() || !version->is_number_integer())
        return OpponentLocalParseFailure::malformed;
    // The parser keeps integers as signed or unsigned, and each is compared in its own type.
    // 18446744073709551615 is thus above 1; read as signed it would become -1 and pass.
    const bool above = version->is_number_unsigned()
                           ? version->get<std::uint64_t>() > std::uint64_t(currentVersion)
                           : version->get<std::int64_t>() > currentVersion;
    // Decided before the required members are looked at, so a newer code with a different layout
    // is reported as unsupported, not as malformed.
    if (above)
        return OpponentLocalParseFailure::unsupportedVersion;

    const auto wifi = json.find("wifi");
    const auto box = json.find("box");
    const auto share = nonEmptyText(json, "share");
    if (wifi == json.end() || !wifi->is_object() || box == json.end() || !box->is_object() ||
        !share)
        return OpponentLocalParseFailure::malformed;
    auto ssid = nonEmptyText(*wifi, "ssid");
    auto key = nonEmptyText(*wifi, "key");
    auto address = nonEmptyText(*box, "mdns");
    auto sessionId = nonEmptyText(*box, "session_id");
    if (!ssid || !key || !address || !sessionId)
        return OpponentLocalParseFailure::malformed;
    if (!isPlainBoxAddress(*address) || !isBoxSessionId(*sessionId))
        return OpponentLocalParseFailure::malformed;

    // The five texts are matched by position, so swapping two of them would still compile.
    OpponentLocalPayload payload{std::move(*ssid),      std::move(*key), std::move(*address),
                                 std::move(*sessionId), *share,          std::nullopt,
                                 std::nullopt};
    const auto meta = json.find("meta");
    // Metadata of the wrong type or an unreadable time leaves its field empty. Unlike the required
    // texts, an empty title is kept as it is.
    if (meta != json.end() && meta->is_object()) {
        const auto title = meta->find("title");
        if (title != meta->end() && title->is_string())
            payload.title = title->get<std::string>();
        const auto startsAt = meta->find("starts_at");
        if (startsAt != meta->end() && startsAt->is_string())
            if (const auto time = parseIsoTime(startsAt->get<std::string>()))
                payload.start = time->time;
    }
    return payload;
}

std::string OpponentLocalPayload::toString() const
{
    // The Wi-Fi key and the share value stay out of this text, so printing it does not reveal
    // them.
    return "OpponentLocalPayload(ssid: " + ssid + ", box: " + boxAddress +
           ", session: " + sessionId + ", key: <redacted>, share: <redacted>)";
}

const char *opponentLocalBlockerId(OpponentLocalBlocker blocker)
{
    // With no default label, a compiler that warns about unhandled enumerators can point out a new
    // blocker; a value outside the cases reads "unknown".
    switch (blocker) {
    case OpponentLocalBlocker::boxNotConnected: return "box_not_connected";
    case OpponentLocalBlocker::noGuestWifi: return "no_guest_wifi";
    case OpponentLocalBlocker::noSigningKey: return "no_signing_key";
    }
    return "unknown";
}

} // namespace zavro
