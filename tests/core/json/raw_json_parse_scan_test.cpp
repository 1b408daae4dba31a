// Every JSON text that comes from a peer, a file or the database is read through `BoundedJson`:
// the library's own readers recurse (or copy recursively) once per level and overflow the stack
// on a hostile nesting before any check can run. This scan of the product sources keeps new
// direct reads out. Tests, benchmarks and fuzz targets are not product code and are not scanned.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The product's source folders, one per layer.
const char *const productFolders[] = {"app",          "core",        "crdt",      "data",
                                      "domain",       "host",        "panzoomer", "playback",
                                      "sport_engine", "video_player"};

// The files that may read JSON themselves, each with its reason.
const std::set<std::string> allowed = {
    // The bounded reader: it drives the library's event parser with its own limits.
    "core/json/bounded_json.cpp",
};

/// The lines of `text` that read JSON without the bounded reader, as "path:line: text".
std::vector<std::string> directReads(const std::string &path, const std::string &text)
{
    // A reader of the library, reached through any of its type names: `Json::parse(`,
    // `nlohmann::ordered_json::sax_parse(`, `json::from_cbor(`, or a `"..."_json` literal.
    static const QRegularExpression reader(
        QStringLiteral(R"((?<![A-Za-z0-9_])(?:nlohmann\s*::\s*)?(?:basic_json<[^>]*>|ordered_json)"
                       R"(|json|Json)\s*::\s*(?:parse|sax_parse|accept|from_cbor|from_msgpack)"
                       R"(|from_bson|from_ubjson|from_bjdata)\s*\(|"\s*_json(?:_pointer)?\b)"));
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (reader.match(QString::fromStdString(line)).hasMatch())
            found.push_back(path + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

} // namespace

TEST(RawJsonParseScan, FindsTheLibraryReadersItLooksFor)
{
    const char *const reads[] = {
        "auto a = Json::parse(text);",
        "auto b = nlohmann::ordered_json::parse(body, nullptr, false);",
        "auto c = nlohmann::json::parse(p, p + n);",
        "auto d = json :: from_cbor(bytes);",
        "nlohmann::json::sax_parse(text, &handler);",
        R"(auto e = "{}"_json;)",
    };
    for (const char *read : reads)
        EXPECT_EQ(directReads("x.cpp", read).size(), 1u) << read;
    const char *const others[] = {
        "auto a = BoundedJson::parse(text);",
        "auto b = Hlc::parse(text);",
        "auto c = MyJson::parse(text);",
        "auto d = BoundedJson::parseAs(\"answer\", text);",
    };
    for (const char *other : others)
        EXPECT_TRUE(directReads("x.cpp", other).empty()) << other;
}

TEST(RawJsonParseScan, ProductCodeReadsJsonOnlyThroughTheBoundedReader)
{
    const fs::path root(ZAVRO_SOURCE_DIR);
    std::vector<std::string> found;
    std::size_t scanned = 0;
    for (const char *folder : productFolders) {
        const fs::path dir = root / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto &entry : fs::recursive_directory_iterator(dir)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() ||
                (extension != ".cpp" && extension != ".h" && extension != ".hpp"))
                continue;
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            if (allowed.contains(relative))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ++scanned;
            for (auto &read : directReads(relative, text.str()))
                found.push_back(std::move(read));
        }
    }
    // The scan must have seen the tree, or an empty folder list would pass.
    EXPECT_GT(scanned, 100u);
    std::string report;
    for (const auto &read : found)
        report += "\n  " + read;
    EXPECT_TRUE(found.empty()) << "read these through BoundedJson::parse (core/json):" << report;
}
