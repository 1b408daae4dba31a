/*
 * Judges rewritten Markdown by what Qt makes of it, not by its source text. A reader function
 * parses a string with QTextDocument and reports its image runs, bold runs and plain text. The
 * tests apply it to a sample before and after the helpers and compare the two readings. Where
 * pictures must vanish, the untouched sample has to show one first, so a row that draws nothing
 * cannot pass by accident.
 */
#include "app/shared/format/inert_markdown.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

using namespace zavro;

namespace {

/// The pictures a Markdown view of `markdown` would load (as a Text item reads it, raw HTML
/// included), and its text.
struct ReadMarkdown
{
    int pictures = 0;
    // Counts runs of text with one format, not words or characters.
    int bold = 0;
    QString text;
};

// Stepping from block to block covers the whole document, table cells and list items included,
// which the table and list samples rely on.
ReadMarkdown readAsAView(const QString &markdown)
{
    QTextDocument document;
    // The GitHub dialect reads tables and leaves raw HTML enabled, so an img tag counts as a
    // picture too.
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    ReadMarkdown read;
    read.text = document.toPlainText();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const auto format = it.fragment().charFormat();
            read.pictures += format.isImageFormat() ? 1 : 0;
            read.bold += format.fontWeight() >= QFont::Bold ? 1 : 0;
        }
    }
    return read;
}

} // namespace

TEST(InertMarkdown, EveryPictureBecomesItsLinkWhateverEscapesStandBeforeIt)
{
    // An even run of backslashes leaves the exclamation mark unescaped. After C++ unescaping, the
    // two backslash rows hold two and four.
    const char *cases[] = {
        "![Plan](https://tracker.example/p.png)",
        "Text ![a](https://tracker.example/p.png) und ![b](https://tracker.example/q.png)",
        // A backslash before it escapes itself: still a picture without the helper.
        "\\\\![Plan](https://tracker.example/p.png)",
        "\\\\\\\\![Plan](https://tracker.example/p.png)",
        "[![Badge](https://tracker.example/b.png)](https://zavro.app)",
        "![Plan][bild]\n\n[bild]: https://tracker.example/p.png",
        "| Spalte |\n|---|\n| ![x](https://tracker.example/t.png) |",
        "- ![x](https://tracker.example/l.png)",
    };
    for (const char *markdown : cases) {
        SCOPED_TRACE(markdown);
        const QString text = QString::fromUtf8(markdown);
        ASSERT_GT(readAsAView(text).pictures, 0) << "the case names a picture";
        EXPECT_EQ(readAsAView(markdownWithoutPictures(text)).pictures, 0);
        EXPECT_EQ(readAsAView(inertMarkdown(text)).pictures, 0);
    }
}

TEST(InertMarkdown, TextThatIsNoPictureReadsAsBefore)
{
    // Each exclamation mark here opens no picture: one is followed by a space, one is escaped by a
    // single backslash, one ends the input.
    const char *cases[] = {
        "**Neu:** schneller [mehr](https://zavro.app/neu)",
        "Achtung! [Link](https://zavro.app) und \\![kein Bild](https://zavro.app)",
        "Ende!",
    };
    for (const char *markdown : cases) {
        SCOPED_TRACE(markdown);
        const QString text = QString::fromUtf8(markdown);
        // Comparing the rendered text lets the helper change the source as long as it reads the
        // same.
        EXPECT_EQ(readAsAView(markdownWithoutPictures(text)).text, readAsAView(text).text);
    }
}

TEST(InertMarkdown, NoTagOfThePeerOpens)
{
    const QString notes =
        QStringLiteral("**Neu:** <b>fett</b> <img src=\"https://tracker.example/p.png\"/>");
    ASSERT_GT(readAsAView(notes).pictures, 0) << "the case draws a picture and bold";
    ASSERT_EQ(readAsAView(notes).bold, 2);
    const auto read = readAsAView(inertMarkdown(notes));
    EXPECT_EQ(read.pictures, 0);
    EXPECT_EQ(read.bold, 1) << "only the Markdown's own emphasis";
    // The peer's tags must stay visible as plain characters, not be dropped.
    EXPECT_TRUE(read.text.contains(QStringLiteral("<b>fett</b>"))) << read.text.toStdString();
}
