/*
 * Turns the document list of a snapshot into decoded documents and one SHA-256 over their
 * canonical texts, which can then be compared with the server's hash. The list is first read into
 * plain entries, then each entry is parsed and checked against its id and type, and the results
 * are sorted before hashing. Small inputs are decoded on the calling thread, larger ones on a pool
 * thread. The first bad entry fails the whole decode, so a result covers the complete list.
 */
#include "data/repositories/crdt/snapshot_baseline_decoder.h"

#include "core/json/bounded_json.h"
#include "crdt/text/utf16_order.h"

#include <nlohmann/json.hpp>

#include <QByteArrayView>
#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace zavro {

namespace {

constexpr const char *missingCanonicalText = "CRDT snapshot state is missing crdt_state_canonical; "
                                             "the checksum cannot be verified byte-for-byte.";
constexpr const char *malformedCanonicalText = "Malformed canonical CRDT snapshot state.";

// Counts UTF-16 units without converting the text, which must be valid UTF-8. "é" (C3 A9) gives 1,
// as A9 is a continuation byte; "😀" (F0 9F 98 80) gives 2, as its lead byte counts twice.
std::size_t utf16Length(const std::string &text)
{
    std::size_t units = 0;
    for (const unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80)
            ++units;
        if (byte >= 0xF0) // a character above U+FFFF takes a surrogate pair
            ++units;
    }
    return units;
}

// Keeps the canonical text exactly as received beside the document parsed from it. The checksum is
// taken over those bytes, and writing the parsed JSON out again could change them.
Result<DecodedSnapshotDocument> decodeOne(const SnapshotDecodeEntry &entry)
{
    if (!entry.canonical)
        return Failure::decoding(missingCanonicalText);
    auto read = BoundedJson::parse(*entry.canonical, JsonLimits::documentState());
    if (!read)
        return read.failure();
    const nlohmann::ordered_json parsed = std::move(read).value();
    if (!parsed.is_object())
        return Failure::decoding(malformedCanonicalText);
    const auto id = parsed.find("id");
    const auto type = parsed.find("type");
    // The order of the checks matters: the end test guards the dereference, and the type test
    // guards `get`, which throws on a value that is not a string. A text that names another
    // document than its entry is rejected.
    if (id == parsed.end() || !id->is_string() || id->get<std::string>() != entry.id ||
        type == parsed.end() || !type->is_string() || type->get<std::string>() != entry.type)
        return Failure::decoding(malformedCanonicalText);
    auto document = CrdtDocument::fromJson(parsed);
    if (!document)
        return document.failure();
    return DecodedSnapshotDocument{*entry.canonical, std::move(document).value()};
}

/// Restores a pool thread's name when the decode ends, so the name marks only this work.
class WorkerName
{
public:
    // The old name is read in the initialiser, before the body replaces it.
    explicit WorkerName(const char *name) : m_previous(QThread::currentThread()->objectName())
    {
        QThread::currentThread()->setObjectName(QString::fromLatin1(name));
    }
    ~WorkerName() { QThread::currentThread()->setObjectName(m_previous); }
    WorkerName(const WorkerName &) = delete;
    WorkerName &operator=(const WorkerName &) = delete;

private:
    QString m_previous;
};

} // namespace

std::string snapshotChecksumMismatchText(const std::string &serverHash,
                                         const std::string &computedHash)
{
    return "CRDT snapshot checksum mismatch (server " + serverHash + ", computed " + computedHash +
           ").";
}

// Tells a mismatch from other decoding failures by its message, so this prefix and the opening of
// snapshotChecksumMismatchText must change together.
bool isSnapshotChecksumMismatch(const Failure &failure)
{
    static const std::string prefix = "CRDT snapshot checksum mismatch (";
    return failure.kind() == FailureKind::Decoding && failure.message() &&
           failure.message()->starts_with(prefix);
}

// Checks the shape of the list without parsing any canonical text. One malformed entry fails the
// whole list.
Result<std::vector<SnapshotDecodeEntry>>
SnapshotBaselineDecoder::readEntries(const nlohmann::ordered_json &list)
{
    if (!list.is_array())
        return Failure::decoding("Snapshot baseline documents are not a list");
    std::vector<SnapshotDecodeEntry> entries;
    entries.reserve(list.size());
    for (const auto &item : list) {
        if (!item.is_object())
            return Failure::decoding("Snapshot baseline entry is not an object");
        const auto id = item.find("id");
        const auto type = item.find("type");
        if (id == item.end() || !id->is_string())
            return Failure::decoding("Snapshot baseline entry has no text id");
        if (type == item.end() || !type->is_string())
            return Failure::decoding("Snapshot baseline entry has no text type");
        SnapshotDecodeEntry entry;
        entry.id = id->get<std::string>();
        entry.type = type->get<std::string>();
        const auto canonical = item.find("crdt_state_canonical");
        // A canonical text that is absent or not a string leaves the field empty; decodeOne then
        // reports it as missing.
        if (canonical != item.end() && canonical->is_string())
            entry.canonical = canonical->get<std::string>();
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Measures the work ahead, to choose the thread; entries without canonical text count as zero.
std::size_t
SnapshotBaselineDecoder::canonicalLength(const std::vector<SnapshotDecodeEntry> &entries)
{
    std::size_t total = 0;
    for (const auto &entry : entries) {
        if (entry.canonical)
            total += utf16Length(*entry.canonical);
    }
    return total;
}

Result<SnapshotDecodeResult>
SnapshotBaselineDecoder::decode(const std::vector<SnapshotDecodeEntry> &entries)
{
    SnapshotDecodeResult result;
    result.documents.reserve(entries.size());
    for (const auto &entry : entries) {
        auto decoded = decodeOne(entry);
        if (!decoded)
            return decoded.failure();
        result.documents.push_back(std::move(decoded).value());
    }
    // The hash depends on the order of the documents, so they are sorted first and the order of
    // the list does not matter while ids differ. Equal ids keep their list order.
    std::stable_sort(result.documents.begin(), result.documents.end(),
                     [](const DecodedSnapshotDocument &a, const DecodedSnapshotDocument &b) {
                         return lessUtf16(a.document.id, b.document.id);
                     });
    QCryptographicHash digest(QCryptographicHash::Sha256);
    constexpr char separator = '\0';
    constexpr char terminator = '\n';
    // Each document adds its id, a zero byte, its canonical text and a newline. An id of 1 byte
    // with a text of 20 bytes feeds 23 bytes to the digest but adds only 20 to `stateBytes`.
    for (const auto &document : result.documents) {
        digest.addData(QByteArrayView(document.document.id.data(),
                                      static_cast<qsizetype>(document.document.id.size())));
        digest.addData(QByteArrayView(&separator, 1));
        digest.addData(QByteArrayView(document.canonicalJson.data(),
                                      static_cast<qsizetype>(document.canonicalJson.size())));
        digest.addData(QByteArrayView(&terminator, 1));
        result.stateBytes += static_cast<std::int64_t>(document.canonicalJson.size());
    }
    // Lower-case hex, 64 characters.
    result.hash = digest.result().toHex().toStdString();
    return result;
}

// Takes the list by value, so the coroutine owns it however long the decode is suspended.
QCoro::Task<Result<SnapshotDecodeResult>>
SnapshotBaselineDecoder::decodeBaseline(nlohmann::ordered_json list)
{
    auto entries = readEntries(list);
    if (!entries)
        co_return entries.failure();
    co_return co_await decodeEntries(std::move(entries).value());
}

QCoro::Task<Result<SnapshotDecodeResult>>
SnapshotBaselineDecoder::decodeEntries(std::vector<SnapshotDecodeEntry> entries)
{
    // A total exactly at the threshold already goes to the worker.
    if (canonicalLength(entries) < workerThreshold)
        co_return decode(entries);
    // The worker owns its copy of the entries and hands back its own result; nothing is shared.
    QFuture<Result<SnapshotDecodeResult>> future =
        QtConcurrent::run([copy = entries]() -> Result<SnapshotDecodeResult> {
            const WorkerName name("snapshot-baseline-decode");
            // Turns an exception on the pool thread into a Failure, so the awaiting coroutine
            // receives it as an ordinary result.
            try {
                return decode(copy);
            } catch (const std::exception &e) {
                return Failure::unknown(e.what());
            }
        });
    Result<SnapshotDecodeResult> result = co_await future;
    co_return result;
}

// The comparison is exact, letter case included, so `serverHash` has to be in the same lower-case
// hex form as the computed one.
Result<void> SnapshotBaselineDecoder::verifyChecksum(const std::string &serverHash,
                                                     const std::string &computed)
{
    if (serverHash == computed)
        return {};
    return Failure::decoding(snapshotChecksumMismatchText(serverHash, computed));
}

} // namespace zavro
