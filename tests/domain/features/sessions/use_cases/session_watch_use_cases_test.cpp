/*
 * Runs the title and upload-exclusion watches of one session against the document store of the
 * base fixture. Each test listens first, then puts documents with the id s1 and rising clock
 * stamps, and uses runUntil to wait for the expected emissions.
 */
#include "domain/features/sessions/use_cases/watch_session_title_use_case.h"
#include "domain/features/sessions/use_cases/watch_session_upload_excluded_use_case.h"

#include "domain/crdt/crdt_materializer.h"

#include "tests/domain/features/sessions/session_store_test_base.h"

using namespace zavro;
using zavro::test::runUntil;

namespace {

class SessionWatchUseCasesTest : public test::SessionStoreTest
{
protected:
    // Rising values of at make a later put newer than the one before it; the first stamp stays at
    // 1.
    CrdtDocument session(std::int64_t at)
    {
        return CrdtDocument(
            "s1", CrdtMeta{Hlc{1, 0, "node-b"}, Hlc{at, 0, "node-b"}, "team-1", "u", {}, {}},
            "session");
    }
    // The title register carries the same stamp as the document, so under last-writer-wins a
    // higher at replaces the earlier title.
    CrdtDocument withTitle(nlohmann::ordered_json title, std::int64_t at)
    {
        auto document = session(at);
        document.fields.set("title",
                            LwwRegister{JsonValue(std::move(title)), Hlc{at, 0, "node-b"}});
        return document;
    }

    CrdtMaterializer m_materializer;
    WatchSessionTitleUseCase m_title{m_documents, m_materializer};
    WatchSessionUploadExcludedUseCase m_uploadExcluded{m_documents, m_materializer};
};

} // namespace

TEST_F(SessionWatchUseCasesTest, TitleIsNoneWhenMissingOrEmpty)
{
    std::vector<std::optional<std::string>> titles;
    auto subscription = m_title.call("s1").listen(
        [&](const std::optional<std::string> &t) { titles.push_back(t); });
    ASSERT_TRUE(runUntil([&] { return !titles.empty(); }));
    EXPECT_EQ(titles.back(), std::nullopt); // no document
    const std::pair<CrdtDocument, std::optional<std::string>> steps[] = {
        {session(2), std::nullopt},       // no title
        {withTitle("", 3), std::nullopt}, // the empty title
        {withTitle("Derby", 5), "Derby"},
    };
    for (const auto &[document, expected] : steps) {
        // The count is taken before the put, because the first two steps emit std::nullopt again
        // and the value alone would not show that a new emission came.
        const auto before = titles.size();
        put(document);
        ASSERT_TRUE(runUntil([&] { return titles.size() > before; }));
        EXPECT_EQ(titles.back(), expected);
    }
}

TEST_F(SessionWatchUseCasesTest, UploadExclusionIsFalseForAMissingSessionAndNotRepeated)
{
    std::vector<bool> seen;
    auto subscription = m_uploadExcluded.call("s1").listen([&](bool v) { seen.push_back(v); });
    ASSERT_TRUE(runUntil([&] { return seen.size() == 1; }));
    // No flag is set here, which reads as false just like the missing document, so it must not add
    // a second false.
    put(session(2));
    auto excluded = session(3);
    excluded.flags.set("uploadExcluded", LwwFlag{true, Hlc{3, 0, "node-b"}});
    put(excluded);
    ASSERT_TRUE(runUntil([&] { return seen.size() == 2; }));
    auto titled = withTitle("T", 4); // another change, same flag value
    put(titled);
    auto included = session(5);
    included.flags.set("uploadExcluded", LwwFlag{false, Hlc{5, 0, "node-b"}});
    put(included);
    // A true repeated after the title change would take the third place and fail the comparison
    // below.
    ASSERT_TRUE(runUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}
