/*
 * Exercises the mDNS message codec and the parser for TXT strings. Records and questions are
 * encoded and decoded back for comparison, while compressed and malformed packets are assembled
 * byte by byte, because the encoder is not the place to get broken input from. Handmade packets
 * start with a 12-byte header, so the first name sits at offset 12, which the compression pointers
 * rely on. A malformed packet must fail as a whole with a decoding failure, not yield the records
 * read so far.
 */
#include "data/services/dns_sd/mdns_message.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

// Takes ints so that bytes above 127, such as 0xc0, can be written without a narrowing error; each
// is cut down to one char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

/// A response header announcing `answers` records.
QByteArray responseHeader(int answers)
{
    // 0x84 sets the response bit and the authoritative bit. The count fills only the low byte of
    // its 16-bit field, so it must stay below 256.
    return bytes({0, 0, 0x84, 0, 0, 0, 0, answers, 0, 0, 0, 0});
}

} // namespace

TEST(MdnsMessage, RecordsSurviveEncodingAndDecoding)
{
    // One record for each kind of data: a name, a service with port and target, an address as
    // text, and a list of strings. Equality covers order and TTL as well.
    const std::vector<DnsRecord> records = {
        {"_zavro._tcp.local", std::uint16_t(DnsRecordType::Ptr), 120,
         std::string("Box._zavro._tcp.local")},
        {"Box._zavro._tcp.local", std::uint16_t(DnsRecordType::Srv), 120,
         DnsSrvData{0, 0, 8080, "zavro-box.local"}},
        {"zavro-box.local", std::uint16_t(DnsRecordType::A), 120, std::string("192.168.8.20")},
        {"Box._zavro._tcp.local", std::uint16_t(DnsRecordType::Txt), 120,
         DnsTxtData{{"recorderId=box-1", "mode=pro"}}},
    };
    const auto decoded = decodeMdnsMessage(encodeMdnsResponse(records));
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(decoded.value().isResponse);
    EXPECT_EQ(decoded.value().records, records);

    const auto query = decodeMdnsMessage(encodeMdnsQuery("_zavro._tcp.local", DnsRecordType::Ptr));
    ASSERT_TRUE(query.ok());
    EXPECT_EQ(query.value().questions,
              (std::vector<DnsQuestion>{{"_zavro._tcp.local", std::uint16_t(DnsRecordType::Ptr)}}));
}

TEST(MdnsMessage, CompressedNamesAreFollowedBackwards)
{
    // Answer 1: PTR "_z._tcp.local" -> "B" + pointer to offset 12 (the owner name).
    QByteArray packet = responseHeader(1);
    packet += bytes({2, '_', 'z', 4, '_', 't', 'c', 'p', 5, 'l', 'o', 'c', 'a', 'l', 0});
    // After the owner name come type 12 (PTR), class 1, a TTL of 120 and a data length of 4: the
    // label "B" takes two bytes and the pointer two.
    packet += bytes({0, 12, 0, 1, 0, 0, 0, 120, 0, 4, 1, 'B', 0xc0, 12});
    const auto decoded = decodeMdnsMessage(packet);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.value().records.size(), 1u);
    EXPECT_EQ(std::get<std::string>(decoded.value().records[0].data), "B._z._tcp.local");
}

TEST(MdnsMessage, MalformedPacketsAreDroppedWhole)
{
    // Type, class and TTL of a PTR record without its data length, which each case appends itself.
    const QByteArray ptrHead = bytes({0, 12, 0, 1, 0, 0, 0, 120});
    struct Case
    {
        const char *name;
        QByteArray packet;
    };
    QByteArray longName = responseHeader(1);
    // Five labels of 63 bytes plus their length bytes make 320, and the closing zero 321, so the
    // name breaks the 255-byte limit although each label is legal.
    for (int i = 0; i < 5; ++i) {
        longName.append(char(63));
        longName.append(QByteArray(63, 'a'));
    }
    longName += bytes({0}) + ptrHead + bytes({0, 0});
    // A TXT record whose 65 data bytes are all zero: each is the length of an empty string, so it
    // holds 65 strings.
    QByteArray manyTxt = responseHeader(1) + bytes({0, 0, 16, 0, 1, 0, 0, 0, 120, 0, 65});
    manyTxt += QByteArray(65, '\0');
    // In the second case the 1 is the high byte of the answer count, announcing 256 records. The
    // self-pointer refers to offset 12, its own position, and would loop forever if followed.
    const Case cases[] = {
        {"truncated header", bytes({0, 0, 0x84})},
        {"more records than the bound", bytes({0, 0, 0x84, 0, 0, 0, 1, 0, 0, 0, 0, 0})},
        {"record cut short", responseHeader(1) + bytes({0, 0, 12})},
        {"pointer to itself", responseHeader(1) + bytes({0xc0, 12}) + ptrHead + bytes({0, 0})},
        {"pointer forward", responseHeader(1) + bytes({0xc0, 40}) + ptrHead + bytes({0, 0})},
        {"reserved label bits", responseHeader(1) + bytes({0x80, 0}) + ptrHead + bytes({0, 0})},
        {"label past the packet", responseHeader(1) + bytes({20, 'a', 'b'})},
        {"name over 255 bytes", longName},
        {"data past the packet", responseHeader(1) + bytes({0}) + ptrHead + bytes({0, 40, 0})},
        {"A record of 3 bytes",
         responseHeader(1) + bytes({0, 0, 1, 0, 1, 0, 0, 0, 120, 0, 3, 1, 2, 3})},
        {"TXT string past its record",
         responseHeader(1) + bytes({0, 0, 16, 0, 1, 0, 0, 0, 120, 0, 2, 5, 'a'})},
        {"too many TXT strings", manyTxt},
        {"oversized packet", QByteArray(int(maxMdnsPacketBytes) + 1, '\0')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decodeMdnsMessage(c.packet);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.failure().kind(), FailureKind::Decoding);
    }
}

TEST(TxtRecord, EntriesSplitAtNulAndSpaceAndNeedAKey)
{
    using Entries = std::map<std::string, std::string>;
    struct Case
    {
        const char *name;
        std::vector<std::string> strings;
        Entries expected;
    };
    // The string with a NUL is given its length, 11, because a plain literal would end at the NUL
    // and lose "c=3". Among the ignored strings, "x" has no equals sign and "\t=blank" has a key
    // that is empty once trimmed.
    const Case cases[] = {
        {"one entry per string",
         {"recorderId=box-1", "mode=pro"},
         Entries{{"recorderId", "box-1"}, {"mode", "pro"}}},
        {"split at space and NUL",
         {std::string("a=1 b=2\0c=3", 11)},
         Entries{{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"no key is ignored", {"=orphan", "x", "\t=blank"}, Entries{}},
        {"later key replaces", {"mode=community", "mode=pro"}, Entries{{"mode", "pro"}}},
        {"value keeps later equals", {"k=a=b"}, Entries{{"k", "a=b"}}},
        {"trimmed around tabs", {"\tk\t=\tv\t"}, Entries{{"k", "v"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseTxtRecord(c.strings), c.expected);
    }
}
