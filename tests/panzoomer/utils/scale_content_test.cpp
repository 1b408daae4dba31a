/*
 * Checks the scale arithmetic on plain sizes: first the fit and cover scales from one table of
 * cases, then the clamp that turns any number, infinite or NaN included, into a usable scale.
 */
#include "panzoomer/utils/scale_content.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;

namespace {

constexpr double scaleNotANumber = std::numeric_limits<double>::quiet_NaN();

// One row of sizes with the result expected from each of the four functions. For 1000 × 500 in 500
// × 500 the width gives 0.5 and the height 1.0, so fit is 0.5 and cover 1.0. A content side of 0
// gives 1, a viewport side of 0 gives 0.
struct ScaleCase
{
    const char *name;
    ViewSize content;
    ViewSize viewPort;
    double horizontal;
    double vertical;
    double fit;
    double cover;
};

} // namespace

TEST(ScaleContent, FitsAndCoversByTheProportionsOfContentAndViewport)
{
    const ScaleCase cases[] = {
        // Equal proportions take the first branch of each: both give the width's fit.
        {"same proportions", {1920, 1080}, {960, 540}, 0.5, 0.5, 0.5, 0.5},
        {"wider content", {1000, 500}, {500, 500}, 0.5, 1.0, 0.5, 1.0},
        {"taller content", {500, 1000}, {500, 500}, 1.0, 0.5, 0.5, 1.0},
        {"no content width", {0, 100}, {500, 500}, 1.0, 5.0, 5.0, 1.0},
        {"no content", {0, 0}, {500, 500}, 1.0, 1.0, 1.0, 1.0},
        {"no viewport yet", {1920, 1080}, {0, 0}, 0.0, 0.0, 0.0, 0.0},
        {"unreal content sides count as none",
         {-100, scaleNotANumber},
         {500, 500},
         1.0,
         1.0,
         1.0,
         1.0},
        {"unreal viewport sides count as none",
         {1000, 500},
         {scaleNotANumber, -5},
         0.0,
         0.0,
         0.0,
         0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(scaleToHorizontalFit(c.content, c.viewPort), c.horizontal);
        EXPECT_DOUBLE_EQ(scaleToVerticalFit(c.content, c.viewPort), c.vertical);
        EXPECT_DOUBLE_EQ(scaleToFit(c.content, c.viewPort), c.fit);
        EXPECT_DOUBLE_EQ(scaleToCover(c.content, c.viewPort), c.cover);
    }
}

TEST(ScaleContent, ClampsEveryScaleIntoTheShownRange)
{
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(clampViewScale(0.75), 0.75);
    EXPECT_EQ(clampViewScale(infinity), largestViewScale);
    EXPECT_EQ(clampViewScale(-infinity), smallestViewScale);
    EXPECT_EQ(clampViewScale(-2), smallestViewScale);
    EXPECT_EQ(clampViewScale(0), smallestViewScale);
    // The second argument replaces a NaN, which has no nearest bound; if that is NaN too, the
    // result is 1.
    EXPECT_EQ(clampViewScale(scaleNotANumber, 0.5), 0.5);
    EXPECT_EQ(clampViewScale(scaleNotANumber, scaleNotANumber), 1.0);
}
