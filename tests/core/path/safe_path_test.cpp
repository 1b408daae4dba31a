/*
 * Checks the two barriers of SafePath: a test on the text of a single segment, and a join that
 * also looks at where the path leads on disk.
 */
#include "core/path/safe_path.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zavro;

TEST(SafePath, AcceptsOnlyPlainNamesAsSegments)
{
    struct Case
    {
        std::string segment;
        bool safe;
    };
    // The explicit length 3 keeps the embedded NUL; as a plain literal the text would end after
    // "a". Lengths 200 and 201 mark both sides of the limit.
    const Case cases[] = {
        {"seg-1.ts", true},
        {"HlsHevc", true},
        {"..", false},
        {".", false},
        {"", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x7f", false},
        {std::string(200, 'x'), true},
        {std::string(201, 'x'), false},
        {"...", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.segment);
        EXPECT_EQ(SafePath::isSafeSegment(c.segment), c.safe);
    }
}

TEST(SafePath, RefusesAJoinThatASymbolicLinkLeadsOutOfTheRoot)
{
    QTemporaryDir dir;
    const std::filesystem::path base = dir.path().toStdString();
    const auto root = base / "root";
    std::filesystem::create_directories(root / "media");
    std::filesystem::create_directories(base / "outside");
    std::filesystem::create_directory_symlink(base / "outside", root / "escape");

    const auto inside = SafePath::join(root, {"media", "seg.ts"});
    ASSERT_TRUE(inside.ok());
    EXPECT_EQ(*inside, root / "media" / "seg.ts");
    // The name "escape" is harmless as text, so it takes the link's target to refuse this join.
    EXPECT_FALSE(SafePath::join(root, {"escape", "seg.ts"}).ok());
    EXPECT_FALSE(SafePath::join(root, {"media", ".."}).ok());
}
