/*
 * Runs the changelog use case through the real repository against a scripted cloud, covering a
 * found note, an unknown version and an unusable answer. Replies are scripted per path before the
 * request is made.
 */
#include "data/repositories/changelog/changelog_repository_impl.h"

#include "tests/data/services/remote/cloud_api_fixture.h"

namespace zavro::test {
namespace {

class ChangelogRepositoryTest : public CloudApiTest
{
};

TEST_F(ChangelogRepositoryTest, ReadsTheNotesOfAVersionWithoutAToken)
{
    m_cloud.scriptJson("/api/v1/changelog/1.4.2", 200,
                       R"({"version":"1.4.2","bodyDe":"Neu","bodyEn":"New"})");
    GetChangelogEntryUseCase notes(std::make_shared<ChangelogRepositoryImpl>(connect()));
    const auto entry = runTask(notes("1.4.2"));
    ASSERT_TRUE(entry) << entry.failure().toString();
    EXPECT_EQ(entry->bodyForLanguage("de"), "Neu");
    EXPECT_FALSE(lastRequest().headers.contains("authorization"));

    // No reply is scripted for 9.9.9, and the use case reports that as NotFound.
    const auto missing = runTask(notes("9.9.9"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind(), FailureKind::NotFound);
    // A German text of one blank fails the whole entry as Decoding, although the English text is
    // usable.
    m_cloud.scriptJson("/api/v1/changelog/1.4.3", 200,
                       R"({"version":"1.4.3","bodyDe":" ","bodyEn":"New"})");
    EXPECT_EQ(runTask(notes("1.4.3")).failure().kind(), FailureKind::Decoding);
}

} // namespace
} // namespace zavro::test
