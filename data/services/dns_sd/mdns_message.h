#pragma once

#include "core/result/result.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

enum class DnsRecordType : std::uint16_t { A = 1, Ptr = 12, Txt = 16, Aaaa = 28, Srv = 33 };

struct DnsSrvData
{
    std::uint16_t priority = 0;
    std::uint16_t weight = 0;
    std::uint16_t port = 0;
    std::string target;

    bool operator==(const DnsSrvData &) const = default;
};

/// The character strings of a TXT record, as they came.
struct DnsTxtData
{
    std::vector<std::string> strings;

    bool operator==(const DnsTxtData &) const = default;
};

/// One resource record of an answer. `data` holds the PTR's domain name or the A or AAAA
/// address text for those types, a `DnsSrvData`, a `DnsTxtData`, or nothing for other types.
struct DnsRecord
{
    std::string name;
    std::uint16_t type = 0;
    std::uint32_t ttl = 0;
    std::variant<std::monostate, std::string, DnsSrvData, DnsTxtData> data;

    bool operator==(const DnsRecord &) const = default;
};

struct DnsQuestion
{
    std::string name;
    std::uint16_t type = 0;

    bool operator==(const DnsQuestion &) const = default;
};

/// The questions and records of one mDNS packet: answers, then authority and additional records.
struct MdnsMessage
{
    std::uint16_t id = 0;
    bool isResponse = false;
    std::vector<DnsQuestion> questions;
    std::vector<DnsRecord> records;
};

/// Bounds of the decoder: a peer controls every byte, so every length, count and compression
/// jump is checked before it is followed.
inline constexpr std::size_t maxMdnsPacketBytes = 9000;
inline constexpr std::size_t maxMdnsRecords = 128;
inline constexpr std::size_t maxDnsNameBytes = 255;
inline constexpr int maxDnsNameJumps = 16;
inline constexpr std::size_t maxTxtStrings = 64;

/// A query with one question, the "unicast response" bit set, so that responders answer the
/// querier's own port.
QByteArray encodeMdnsQuery(const std::string &name, DnsRecordType type, std::uint16_t id = 0);
/// A response holding `records` as answers; PTR, SRV, A, AAAA and TXT data are written, others
/// are not supported.
QByteArray encodeMdnsResponse(const std::vector<DnsRecord> &records, std::uint16_t id = 0);
/// Decodes one packet; a packet that breaks a bound or ends inside a field is a Decoding failure
/// and nothing of it is used. Records of another class than IN are skipped.
Result<MdnsMessage> decodeMdnsMessage(const QByteArray &packet);

/// The key-value entries of a TXT record: every string, split further at NUL and space, is one
/// entry; "key=value" with the "=" after the first character gives a key and a value, both
/// trimmed; an entry without a key is ignored; a later key replaces an earlier one.
std::map<std::string, std::string> parseTxtRecord(const std::vector<std::string> &strings);

/// Case-insensitive comparison of domain names, ignoring one trailing dot.
bool sameDnsName(const std::string &a, const std::string &b);

} // namespace zavro
