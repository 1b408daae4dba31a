/*
 * Converts between mDNS packets and message structs, and also splits TXT strings and compares
 * names. The encoders build a header and append names and numbers through the put helpers.
 * Decoding walks the packet front to back with one Reader, whose error flag stays set after the
 * first failed read, so a group of fields can be read first and checked once. Each record's stated
 * length decides where the next one begins. Numbers are big-endian on the wire, and names are
 * written without compression but read with it.
 */
#include "data/services/dns_sd/mdns_message.h"

#include "core/format/trim.h"

#include <QHostAddress>

#include <algorithm>
#include <cctype>

namespace zavro {

namespace {

constexpr std::uint16_t classIn = 1;
// In a question this bit asks for a unicast reply; in a record the same bit is the cache-flush
// flag, which cacheFlushMask removes: 0x8001 & 0x7fff is 1, which equals classIn.
constexpr std::uint16_t unicastResponseBit = 0x8000;
constexpr std::uint16_t cacheFlushMask = 0x7fff;

void put16(QByteArray &out, std::uint16_t value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xff));
}

void put32(QByteArray &out, std::uint32_t value)
{
    put16(out, std::uint16_t(value >> 16));
    put16(out, std::uint16_t(value & 0xffff));
}

// Writes each dot-separated part as a length byte and its text, then a zero byte: "a.bc" becomes 1
// 'a' 2 'b' 'c' 0. Empty parts are skipped, because a zero length would end the name early, so a
// trailing dot changes nothing.
void putName(QByteArray &out, const std::string &name)
{
    std::size_t start = 0;
    while (start < name.size()) {
        auto dot = name.find('.', start);
        if (dot == std::string::npos)
            dot = name.size();
        // A label is cut at 63 bytes, since a longer length would reach into the top two bits,
        // which mark a compression pointer.
        const auto label = name.substr(start, std::min<std::size_t>(dot - start, 63));
        if (!label.empty()) {
            out.append(char(label.size()));
            out.append(label.data(), qsizetype(label.size()));
        }
        start = dot + 1;
    }
    out.append('\0');
}

QByteArray header(std::uint16_t id, std::uint16_t flags, std::uint16_t questions,
                  std::uint16_t answers)
{
    QByteArray out;
    put16(out, id);
    put16(out, flags);
    put16(out, questions);
    put16(out, answers);
    put16(out, 0);
    put16(out, 0);
    return out;
}

// A bounds-checked cursor over a packet it does not own, so the packet must outlive it. A failed
// read gives zero or an empty string and leaves ok() false for good. The position never exceeds
// m_size, which keeps the subtraction in need from wrapping.
class Reader
{
public:
    explicit Reader(const QByteArray &packet)
        : m_data(reinterpret_cast<const unsigned char *>(packet.constData())),
          m_size(std::size_t(packet.size()))
    {}

    bool ok() const { return m_ok; }
    std::size_t position() const { return m_pos; }
    void seek(std::size_t position)
    {
        if (position > m_size)
            m_ok = false;
        else
            m_pos = position;
    }

    std::uint16_t u16()
    {
        if (!need(2))
            return 0;
        const auto value = std::uint16_t((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return value;
    }
    std::uint32_t u32()
    {
        // Read in its own statement, because the operands of | have no fixed order and the halves
        // could swap.
        const auto high = u16();
        return (std::uint32_t(high) << 16) | u16();
    }
    std::string bytes(std::size_t count)
    {
        if (!need(count))
            return {};
        std::string out(reinterpret_cast<const char *>(m_data + m_pos), count);
        m_pos += count;
        return out;
    }

    /// A domain name at the current position, following compression pointers; each jump must
    /// point before the label that holds it, so a chain of jumps ends.
    std::string name()
    {
        std::string out;
        std::size_t at = m_pos;
        // Where reading goes on after the name: just past the first pointer, whatever later jumps
        // do.
        std::optional<std::size_t> resume;
        int jumps = 0;
        for (;;) {
            if (at >= m_size)
                return fail();
            const unsigned char length = m_data[at];
            if (length == 0) {
                ++at;
                break;
            }
            if ((length & 0xc0) == 0xc0) {
                // The jump count matters even though targets lie earlier: labels read from a
                // target can lead forward to the same pointer again.
                if (at + 1 >= m_size || ++jumps > maxDnsNameJumps)
                    return fail();
                // The low 14 bits are an offset from the packet's start: 0xc0 0x0c gives 12, the
                // first byte after the header.
                const std::size_t target = (std::size_t(length & 0x3f) << 8) | m_data[at + 1];
                if (target >= at)
                    return fail();
                if (!resume)
                    resume = at + 2;
                at = target;
                continue;
            }
            // Lengths of 64 to 191 are neither a label nor a pointer. A label ending exactly at
            // the packet's end passes here and fails on the next round, where the closing zero is
            // missing.
            if ((length & 0xc0) != 0 || at + 1 + length > m_size)
                return fail();
            if (!out.empty())
                out += '.';
            out.append(reinterpret_cast<const char *>(m_data + at + 1), length);
            if (out.size() > maxDnsNameBytes)
                return fail();
            at += 1 + length;
        }
        m_pos = resume ? *resume : at;
        return out;
    }

private:
    bool need(std::size_t count)
    {
        if (!m_ok || count > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    std::string fail()
    {
        m_ok = false;
        return {};
    }

    const unsigned char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace

QByteArray encodeMdnsQuery(const std::string &name, DnsRecordType type, std::uint16_t id)
{
    QByteArray out = header(id, 0, 1, 0);
    putName(out, name);
    put16(out, std::uint16_t(type));
    put16(out, classIn | unicastResponseBit);
    return out;
}

QByteArray encodeMdnsResponse(const std::vector<DnsRecord> &records, std::uint16_t id)
{
    QByteArray out = header(id, 0x8400, 0, std::uint16_t(records.size()));
    for (const auto &record : records) {
        putName(out, record.name);
        put16(out, record.type);
        put16(out, classIn);
        put32(out, record.ttl);
        // Built apart, because its length goes on the wire before it.
        QByteArray rdata;
        if (const auto *text = std::get_if<std::string>(&record.data)) {
            if (record.type == std::uint16_t(DnsRecordType::A) ||
                record.type == std::uint16_t(DnsRecordType::Aaaa)) {
                const QHostAddress address(QString::fromStdString(*text));
                if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                    put32(rdata, address.toIPv4Address());
                } else {
                    const auto v6 = address.toIPv6Address();
                    rdata.append(reinterpret_cast<const char *>(v6.c), 16);
                }
            } else {
                putName(rdata, *text);
            }
        } else if (const auto *srv = std::get_if<DnsSrvData>(&record.data)) {
            put16(rdata, srv->priority);
            put16(rdata, srv->weight);
            put16(rdata, srv->port);
            putName(rdata, srv->target);
        } else if (const auto *txt = std::get_if<DnsTxtData>(&record.data)) {
            for (const auto &string : txt->strings) {
                // The length takes one byte, so longer strings are cut.
                const auto length = std::min<std::size_t>(string.size(), 255);
                rdata.append(char(length));
                rdata.append(string.data(), qsizetype(length));
            }
        }
        put16(out, std::uint16_t(rdata.size()));
        out.append(rdata);
    }
    return out;
}

Result<MdnsMessage> decodeMdnsMessage(const QByteArray &packet)
{
    if (std::size_t(packet.size()) > maxMdnsPacketBytes)
        return Failure::decoding("mDNS packet too large");
    Reader in(packet);
    MdnsMessage message;
    message.id = in.u16();
    message.isResponse = (in.u16() & 0x8000) != 0;
    const std::size_t questions = in.u16();
    // The three record sections share one layout and follow one another, so they are read as a
    // single run. The operands may be read in any order, since only the sum counts.
    const std::size_t total = std::size_t(in.u16()) + in.u16() + in.u16();
    if (!in.ok())
        return Failure::decoding("mDNS header truncated");
    if (questions > maxMdnsRecords || total > maxMdnsRecords)
        return Failure::decoding("mDNS packet holds too many records");
    for (std::size_t i = 0; i < questions && in.ok(); ++i) {
        DnsQuestion question;
        question.name = in.name();
        question.type = in.u16();
        in.u16();
        if (in.ok())
            message.questions.push_back(std::move(question));
    }
    for (std::size_t i = 0; i < total && in.ok(); ++i) {
        DnsRecord record;
        record.name = in.name();
        record.type = in.u16();
        const auto recordClass = in.u16();
        record.ttl = in.u32();
        const std::size_t length = in.u16();
        if (!in.ok())
            break;
        const std::size_t start = in.position();
        const std::size_t end = start + length;
        if (end > std::size_t(packet.size()))
            return Failure::decoding("mDNS record data runs past the packet");
        // Skipped by length before its data is looked at, so malformed data of another class does
        // not fail the packet.
        if ((recordClass & cacheFlushMask) != classIn) {
            in.seek(end);
            continue;
        }
        // The enum's fixed underlying type makes this cast valid for unlisted numbers; those reach
        // default, and the record is kept with empty data.
        switch (DnsRecordType(record.type)) {
        case DnsRecordType::Ptr: record.data = in.name(); break;
        case DnsRecordType::A:
            if (length != 4)
                return Failure::decoding("mDNS A record is not 4 bytes");
            record.data = QHostAddress(in.u32()).toString().toStdString();
            break;
        case DnsRecordType::Aaaa: {
            if (length != 16)
                return Failure::decoding("mDNS AAAA record is not 16 bytes");
            const auto raw = in.bytes(16);
            if (!in.ok())
                break;
            record.data =
                QHostAddress(reinterpret_cast<const quint8 *>(raw.data())).toString().toStdString();
            break;
        }
        case DnsRecordType::Srv: {
            DnsSrvData srv;
            srv.priority = in.u16();
            srv.weight = in.u16();
            srv.port = in.u16();
            srv.target = in.name();
            record.data = std::move(srv);
            break;
        }
        case DnsRecordType::Txt: {
            DnsTxtData txt;
            // Reads length-prefixed strings up to the record's end: the six bytes 3 'a' '=' 'b' 1
            // 'c' give "a=b" and "c". A record of length 0 gives none.
            while (in.ok() && in.position() < end) {
                if (txt.strings.size() >= maxTxtStrings)
                    return Failure::decoding("mDNS TXT record holds too many strings");
                const auto lengthByte = in.bytes(1);
                if (!in.ok())
                    break;
                const std::size_t n = static_cast<unsigned char>(lengthByte[0]);
                // Measured against the record, not the packet, so a string cannot take bytes from
                // the next record.
                if (in.position() + n > end)
                    return Failure::decoding("mDNS TXT string runs past its record");
                txt.strings.push_back(in.bytes(n));
            }
            record.data = std::move(txt);
            break;
        }
        default: break;
        }
        if (!in.ok())
            break;
        // Names inside the data may point anywhere before them; the record ends where its length
        // says, whatever the data decoder consumed.
        if (in.position() > end)
            return Failure::decoding("mDNS record data overruns its length");
        in.seek(end);
        message.records.push_back(std::move(record));
    }
    if (!in.ok())
        return Failure::decoding("mDNS packet malformed");
    return message;
}

std::map<std::string, std::string> parseTxtRecord(const std::vector<std::string> &strings)
{
    std::map<std::string, std::string> entries;
    for (const auto &string : strings) {
        std::size_t start = 0;
        while (start <= string.size()) {
            // The explicit length 2 is needed, as the view would otherwise stop at the NUL. "a=1
            // b=2" splits at index 3 into two entries.
            auto stop = string.find_first_of(std::string_view("\0 ", 2), start);
            if (stop == std::string::npos)
                stop = string.size();
            const auto entry = string.substr(start, stop - start);
            // Only the first "=" splits, so "k=a=b" gives the value "a=b".
            const auto equals = entry.find('=');
            if (equals != std::string::npos && equals > 0) {
                // A key of white space only ("\t=x") is no key either.
                auto key = trimmed(entry.substr(0, equals));
                if (!key.empty())
                    entries[std::move(key)] = trimmed(entry.substr(equals + 1));
            }
            start = stop + 1;
        }
    }
    return entries;
}

bool sameDnsName(const std::string &a, const std::string &b)
{
    // Takes the name by reference, because the returned view points into the caller's string; a
    // view into a copy would dangle.
    const auto strip = [](const std::string &name) {
        return !name.empty() && name.back() == '.'
                   ? std::string_view(name).substr(0, name.size() - 1)
                   : std::string_view(name);
    };
    const auto x = strip(a);
    const auto y = strip(b);
    // Sizes are compared first, since std::equal reads as many characters of y as x has. The casts
    // are needed because tolower is undefined for most negative char values.
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char l, char r) {
               return std::tolower(static_cast<unsigned char>(l)) ==
                      std::tolower(static_cast<unsigned char>(r));
           });
}

} // namespace zavro
