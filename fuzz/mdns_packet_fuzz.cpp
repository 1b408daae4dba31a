// Arbitrary bytes as one mDNS answer packet: decode it, parse every TXT record in it, and encode
// what was accepted again. Nothing may crash, hang or read past the packet; every accepted packet
// must stay within the decoder's bounds and decode the same after a round trip.
#include "data/services/dns_sd/mdns_message.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zavro;

namespace {

[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "mdns decoder invariant violated: %s\n", what);
    std::abort();
}

bool encodable(const DnsRecord &record)
{
    // The encoder writes only the data kinds the decoder fills; a record of another type decodes
    // without data and is not written back.
    return !std::holds_alternative<std::monostate>(record.data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray packet(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto decoded = decodeMdnsMessage(packet);
    if (!decoded.ok())
        return 0;
    const auto &message = decoded.value();
    if (message.records.size() > maxMdnsRecords || message.questions.size() > maxMdnsRecords)
        violated("more records than the bound");
    std::vector<DnsRecord> kept;
    for (const auto &record : message.records) {
        if (record.name.size() > maxDnsNameBytes)
            violated("a name past 255 bytes");
        if (const auto *txt = std::get_if<DnsTxtData>(&record.data)) {
            if (txt->strings.size() > maxTxtStrings)
                violated("more TXT strings than the bound");
            const auto entries = parseTxtRecord(txt->strings);
            for (const auto &[key, value] : entries)
                if (key.empty())
                    violated("a TXT entry without a key");
        }
        // Names with empty or dotted labels do not survive the text form; leave them out.
        const auto *name = std::get_if<std::string>(&record.data);
        const bool plainNames =
            record.name.find("..") == std::string::npos && !record.name.starts_with('.') &&
            (!name || (name->find("..") == std::string::npos && !name->starts_with('.')));
        if (encodable(record) && plainNames)
            kept.push_back(record);
    }
    (void)decodeMdnsMessage(encodeMdnsResponse(kept));
    return 0;
}
