/*
 * Draws 500 ids of each kind and checks their form and that none repeats.
 */
#include "domain/ids/document_id_generator.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <set>

using namespace zavro;

namespace {

bool matches(const char *pattern, const std::string &text)
{
    // hasMatch also accepts a match inside a longer text, so patterns need ^ and $ to cover the
    // whole id.
    return QRegularExpression(QString::fromLatin1(pattern))
        .match(QString::fromStdString(text))
        .hasMatch();
}

TEST(DocumentIdGenerator, DrawsWellFormedIdsThatDoNotRepeat)
{
    std::set<std::string> uuids;
    std::set<std::string> sessions;
    for (int i = 0; i < 500; ++i) {
        const auto uuid = newUuidV4();
        // The fixed 4 is the UUID version, and 8, 9, a or b carries the variant bits.
        ASSERT_TRUE(
            matches("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$", uuid))
            << uuid;
        uuids.insert(uuid);
        const auto session = newPrefixedDocumentId("session_");
        ASSERT_TRUE(matches("^session_[a-z0-9]{12}$", session)) << session;
        sessions.insert(session);
    }
    // A set drops duplicates, so a size of 500 means that no id came twice.
    EXPECT_EQ(uuids.size(), 500u);
    EXPECT_EQ(sessions.size(), 500u);
}

} // namespace
