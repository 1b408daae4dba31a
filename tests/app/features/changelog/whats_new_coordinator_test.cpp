/*
 * Checks when the notes of a new version are shown and when that version counts as seen. The
 * coordinator needs two things in either order, the notes fetched by start() and a first screen
 * reported by markEntryReady(), and then calls a presenter whose answer decides whether the
 * version is written to the store. The fixture scripts the changelog, the presenter and the store;
 * the last tests take the dialog's own model, with its text clean-up and link rules.
 */
#include "app/features/changelog/whats_new_coordinator.h"
#include "app/features/changelog/whats_new_dialog_model.h"

#include "core/platform/in_memory_key_value_store.h"
#include "domain/features/changelog/changelog_repository.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

ChangelogEntry notes(const std::string &version)
{
    return ChangelogEntry{.version = version, .bodyDe = "Neu: Funk", .bodyEn = "New: intercom"};
}

/// The cloud's changelog: one scripted answer, every asked version recorded.
class WhatsNewChangelog final : public ChangelogRepository
{
public:
    // Records the version before answering, so a test can tell that nothing was asked from an
    // answer of "no notes". The parameter is taken by value because a coroutine may outlive its
    // caller's argument.
    QCoro::Task<Result<ChangelogEntry>> getByVersion(std::string version) override
    {
        asked.push_back(version);
        Result<ChangelogEntry> answered = answer;
        co_return answered;
    }
    Result<ChangelogEntry> answer = Failure::notFound("no notes");
    std::vector<std::string> asked;
};

// Handles events that are already queued, without waiting for new ones. It serves tests that hold
// a task which is still pending and so cannot be run to its end.
void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class WhatsNewCoordinatorTest : public testing::Test
{
protected:
    // Each coordinator shares the fixture's changelog and store, so making a second one plays the
    // next start of the app. The store is handed over at this moment: replacing m_store later
    // affects just the coordinators made afterwards.
    std::unique_ptr<WhatsNewCoordinator> make(std::string version = "2.4.0")
    {
        return std::make_unique<WhatsNewCoordinator>(
            std::make_shared<GetChangelogEntryUseCase>(m_changelog), std::move(version),
            [this](const ChangelogEntry &entry, const std::string &v) { return present(entry, v); },
            m_store);
    }
    // Stands in for the dialog: it records the call and answers with presenterAnswers, where false
    // means that no screen was there to show the notes.
    QCoro::Task<bool> present(ChangelogEntry entry, std::string version)
    {
        shown.push_back({entry, version});
        const bool answer = presenterAnswers;
        co_return answer;
    }

    std::shared_ptr<WhatsNewChangelog> m_changelog = std::make_shared<WhatsNewChangelog>();
    std::shared_ptr<InMemoryKeyValueStore> m_store = std::make_shared<InMemoryKeyValueStore>();
    std::vector<std::pair<ChangelogEntry, std::string>> shown;
    bool presenterAnswers = true;
};

} // namespace

// The store holds the seen versions as a JSON array under one key. As 2.4.0 is in it, neither the
// changelog nor the presenter may be called.
TEST_F(WhatsNewCoordinatorTest, ASeenVersionAsksTheCloudNothing)
{
    m_store = std::make_shared<InMemoryKeyValueStore>(
        std::map<std::string, std::string>{{"whats_new.seen_versions.v1", R"(["2.3.0","2.4.0"])"}});
    auto coordinator = make();
    runTask(coordinator->start());
    runTask(coordinator->markEntryReady());
    EXPECT_TRUE(m_changelog->asked.empty());
    EXPECT_TRUE(shown.empty());
}

// Goes through both orders, each with its second call doubled to show that the dialog does not
// open twice.
TEST_F(WhatsNewCoordinatorTest, TheDialogOpensAtTheLaterOfTheNotesAndTheFirstScreen)
{
    m_changelog->answer = notes("2.4.0");
    // The notes first: the dialog waits for the screen.
    auto first = make();
    runTask(first->start());
    EXPECT_TRUE(shown.empty());
    runTask(first->markEntryReady());
    runTask(first->markEntryReady());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "2.4.0");
    EXPECT_EQ(first->seenVersions(), std::vector<std::string>{"2.4.0"});

    // The screen first (another install): the dialog opens when the notes come.
    m_store = std::make_shared<InMemoryKeyValueStore>(
        std::map<std::string, std::string>{{"whats_new.seen_versions.v1", R"(["2.3.0"])"}});
    shown.clear();
    auto second = make();
    runTask(second->markEntryReady());
    EXPECT_TRUE(shown.empty());
    runTask(second->start());
    runTask(second->start());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(second->seenVersions(), (std::vector<std::string>{"2.3.0", "2.4.0"}));
    // One request for each of the two coordinators; the repeated start() of the second one asked
    // nothing more.
    EXPECT_EQ(m_changelog->asked.size(), 2u);
}

// The version counts as seen only once it is stored. With a failing write the notes are shown but
// seenVersions() stays empty, so the next coordinator shows them again, two showings in all.
TEST_F(WhatsNewCoordinatorTest, AFailedWriteShowsTheNotesAgainAtTheNextStart)
{
    m_changelog->answer = notes("2.4.0");
    m_store->failWritesWith(Failure::unknown("disk full"));
    {
        auto coordinator = make();
        runTask(coordinator->start());
        runTask(coordinator->markEntryReady());
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_TRUE(coordinator->seenVersions().empty());
    }
    m_store->failWritesWith(std::nullopt);
    auto next = make();
    runTask(next->start());
    runTask(next->markEntryReady());
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(next->seenVersions(), std::vector<std::string>{"2.4.0"});
}

// Two reasons to record nothing: an answer for 2.3.9 when 2.4.0 was asked for is not even
// presented, and a presenter that answers false was called but showed nothing. The key must then
// be absent from the store.
TEST_F(WhatsNewCoordinatorTest, NotesOfAnotherVersionOrNoScreenShowNothingAndRecordNothing)
{
    m_changelog->answer = notes("2.3.9");
    auto wrong = make();
    runTask(wrong->start());
    runTask(wrong->markEntryReady());
    EXPECT_TRUE(shown.empty());

    m_changelog->answer = notes("2.4.0");
    presenterAnswers = false;
    auto noScreen = make();
    runTask(noScreen->start());
    runTask(noScreen->markEntryReady());
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(noScreen->seenVersions().empty());
    EXPECT_FALSE(m_store->getString("whats_new.seen_versions.v1").has_value());
}

TEST(WhatsNewDialogModel, PresentsOnlyWithAViewAndOpensOnlyHttpsLinks)
{
    std::vector<QUrl> opened;
    WhatsNewDialogModel model([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(runTask(model.present(notes("2.4.0"), "2.4.0")));

    model.attachView(true);
    // present() stays pending while the dialog is open and ends with true on close(). Waiting for
    // it here would block, so it is kept and finished after the close.
    auto presenting = model.present(notes("2.4.0"), "2.4.0");
    spin();
    EXPECT_TRUE(model.shown());
    EXPECT_EQ(model.bodyDe(), "Neu: Funk");
    model.close();
    EXPECT_TRUE(runTask(std::move(presenting)));

    // None of these may reach the opener. The last has the right scheme but no host, so testing
    // the scheme alone would let it through.
    for (const char *link : {"http://example.test/notes", "file:///etc/passwd", "zavro://x",
                             "javascript:alert(1)", "https://"})
        EXPECT_FALSE(model.openLink(QString::fromLatin1(link))) << link;
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(model.openLink("https://example.test/notes"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://example.test/notes");
}

// The text is changed so that Markdown still works while HTML and pictures do not: each "<"
// becomes "&lt;", "![" gets a backslash in front, and bold text and plain links stay as they were.
TEST(WhatsNewDialogModel, NotesKeepTheirMarkdownButNoMarkupOrPicturesAndAFailedLinkIsTold)
{
    // Captured by reference, so the test can let the same opener fail first and succeed later.
    bool opens = false;
    WhatsNewDialogModel model([&](const QUrl &) { return opens; });
    model.attachView(true);
    ChangelogEntry entry = notes("2.4.0");
    entry.bodyDe = "**Neu:** <img src=\"https://tracker.test/p.png\"><b>fett</b> "
                   "![Bild](https://tracker.test/q.png) [mehr](https://example.test/notes)";
    auto presenting = model.present(entry, "2.4.0");
    spin();
    EXPECT_EQ(model.bodyDe(),
              "**Neu:** &lt;img src=\"https://tracker.test/p.png\">&lt;b>fett&lt;/b> "
              "\\![Bild](https://tracker.test/q.png) [mehr](https://example.test/notes)");
    EXPECT_TRUE(model.linkError().isEmpty());

    EXPECT_FALSE(model.openLink("https://example.test/notes")) << "the system has no browser";
    EXPECT_EQ(model.linkError(), "The link could not be opened.");
    // Refused because of its scheme, which gives a different message from a permitted link that
    // the system failed to open.
    EXPECT_FALSE(model.openLink("file:///etc/passwd"));
    EXPECT_EQ(model.linkError(), "This link is not a web address and is not opened.");
    // A link that opens also clears the message left by the one before.
    opens = true;
    EXPECT_TRUE(model.openLink("https://example.test/notes"));
    EXPECT_TRUE(model.linkError().isEmpty());
    model.close();
    EXPECT_TRUE(runTask(std::move(presenting)));
}
