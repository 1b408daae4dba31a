#include "panzoomer/models/view_parameter.h"
#include "panzoomer/models/view_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <unordered_set>

using namespace zavro;

namespace {

TransformationParameter setupTrafo(double tx, double ty, double s)
{
    return {{tx, ty}, s};
}

// A 1080p content in a viewport half its size: ws 480, hs 270, wv 960, hv 540.
ViewSetup hd(ViewMode mode, bool allowBorders = false, double maxRotation = 0)
{
    return {mode, allowBorders, {960, 540}, {1920, 1080}, maxRotation};
}

void expectTrafo(const TransformationParameter &actual, double tx, double ty, double s)
{
    EXPECT_NEAR(actual.translation().dx, tx, 1e-9) << actual.toString();
    EXPECT_NEAR(actual.translation().dy, ty, 1e-9) << actual.toString();
    EXPECT_NEAR(actual.scale(), s, 1e-12) << actual.toString();
}

} // namespace

TEST(ViewSetup, DerivesTheRotationFactorAndTheLeastScaleFromTheContentWidth)
{
    const ViewSetup turned = hd(ViewMode::Constrained, false, 0.3);
    EXPECT_DOUBLE_EQ(turned.rotationFactor(), 0.3 / 1920);
    EXPECT_DOUBLE_EQ(turned.minScale(), 0.5);

    const ViewSetup noWidth(ViewMode::Constrained, false, {960, 540}, {0, 1080}, 0.3);
    EXPECT_EQ(noWidth.rotationFactor(), 0);
    EXPECT_EQ(noWidth.minScale(), 1);
    EXPECT_NE(noWidth.toString().find("rotationFactor: 0.0"), std::string::npos);
}

TEST(ViewSetup, WithoutRotationHasTheClassicLimitsAndMargins)
{
    const ViewSetup setup = hd(ViewMode::Constrained);
    EXPECT_DOUBLE_EQ(setup.maxHorizontalTranslation(1), 480);    // |960 − 480 / 1|
    EXPECT_DOUBLE_EQ(setup.maxHorizontalTranslation(0.5), 0);    // exactly the width
    EXPECT_DOUBLE_EQ(setup.maxHorizontalTranslation(0.25), 960); // |960 − 1920|
    const auto borders = setup.verticalBorders(setupTrafo(10, 20, 0.75));
    EXPECT_DOUBLE_EQ(borders.top, (540 - 20) * 0.75 - 270);
    EXPECT_DOUBLE_EQ(borders.bottom, (540 + 20) * 0.75 - 270);
}

// The series is the expansion of the shift at which the content just covers the turned viewport
// sideways: at that shift the least horizontal scale is the scale itself.
TEST(ViewSetup, TheMaximumShiftWithRotationKeepsTheViewportJustCovered)
{
    const ViewSetup setup = hd(ViewMode::Constrained, false, 0.3);
    for (const double s : {0.6, 1.0, 2.0}) {
        SCOPED_TRACE(s);
        const double m = setup.maxHorizontalTranslation(s);
        EXPECT_LT(m, hd(ViewMode::Constrained).maxHorizontalTranslation(s));
        EXPECT_NEAR(setup.minHorizontalScale(m) / s, 1.0, 1e-3);
        EXPECT_NEAR(setup.minHorizontalScale(-m) / s, 1.0, 1e-3);
    }
    const auto t = setupTrafo(300, 25, 1.2);
    const auto borders = setup.verticalBorders(t);
    const double theta = setup.rotationFactor() * 300;
    EXPECT_NEAR(borders.bottom, borders.top + 2 * 1.2 * 25 / std::cos(theta), 1e-9);
}

TEST(ViewSetup, ConstrainedClampsTheShiftAndTheScaleAndClosesBands)
{
    const ViewSetup setup = hd(ViewMode::Constrained, true);
    expectTrafo(setup.mapToConstrained(setupTrafo(400, 0, 1)), 400, 0, 1);
    expectTrafo(setup.mapToConstrained(setupTrafo(600, 0, 1)), 480, 0, 1);
    expectTrafo(setup.mapToConstrained(setupTrafo(-600, 0, 1)), -480, 0, 1);
    // Below the width's fit: raised to it, and then nothing may shift.
    expectTrafo(setup.mapToConstrained(setupTrafo(100, 0, 0.25)), 0, 0, 0.5);
    // Moved down so far that a band opens at the top: moved up until it closes, no further.
    const auto moved = setup.mapToConstrained(setupTrafo(0, 400, 1));
    expectTrafo(moved, 0, 270, 1);
    EXPECT_NEAR(setup.verticalBorders(moved).top, 0, 1e-9);
}

TEST(ViewSetup, ConstrainedWithoutBordersZoomsATooShortContentAndCentresItFromItsOldMargins)
{
    // 1000 × 500 in 1000 × 1000: at scale 1 the content leaves bands at both edges.
    const ViewSetup noBorders(ViewMode::Constrained, false, {1000, 1000}, {1000, 500}, 0);
    // Margins at scale 1: top −260, bottom −240; the least covering scale 500 / 240.
    const double zoomed = 500.0 / 240;
    expectTrafo(noBorders.mapToConstrained(setupTrafo(0, 10, 1)), 0, 10 - 10 / zoomed, zoomed);

    const ViewSetup borders = noBorders.withAllowBorders(true);
    const auto centred = borders.mapToConstrained(setupTrafo(0, 10, 1));
    expectTrafo(centred, 0, 0, 1);
    EXPECT_DOUBLE_EQ(ViewParameter(borders, centred, 1).border(), 250);
}

TEST(ViewSetup, AutozoomRaisesTheScaleExactlyAsFarAsThePanDemandsAndReturns)
{
    const ViewSetup setup = hd(ViewMode::Autozoom);
    const auto raised = setup.mapToAutoZoomed(setupTrafo(100, 0, 0.5));
    expectTrafo(raised.trafo, 100, 0, 480.0 / (960 - 100));
    EXPECT_DOUBLE_EQ(raised.trafo.scale(), setup.minHorizontalScale(100));
    EXPECT_FALSE(raised.requestedScaleFollows);

    const auto back = setup.mapToAutoZoomed(setupTrafo(0, 0, 0.5));
    expectTrafo(back.trafo, 0, 0, 0.5);

    // Bands at both edges with borders allowed: the least scale keeps the smaller band, and the
    // requested scale follows.
    const ViewSetup wide(ViewMode::Autozoom, true, {1000, 1000}, {1000, 500}, 0);
    const auto banded = wide.mapToAutoZoomed(setupTrafo(0, 0, 1));
    EXPECT_TRUE(banded.requestedScaleFollows);
    EXPECT_GE(banded.trafo.scale(), 1);
}

TEST(ViewParameter, InitialIsFreeWithoutBorderAndCopiesRecomputeTheDerivedValues)
{
    const auto initial = ViewParameter::initial();
    EXPECT_EQ(initial.border(), 0);
    EXPECT_EQ(initial.viewSetup().mode(), ViewMode::Free);
    EXPECT_TRUE(initial.viewSetup().allowBorders());
    EXPECT_EQ(initial.trafo(), setupTrafo(0, 0, 1));
    EXPECT_EQ(initial.requestedScale(), 1);

    const ViewParameter banded(hd(ViewMode::Constrained, true), setupTrafo(0, 0, 0.25), 0.25);
    EXPECT_DOUBLE_EQ(banded.border(), 270 - 135);
    EXPECT_EQ(banded.withViewSetup(banded.viewSetup().withMode(ViewMode::Free)).border(), 0);

    // Turn by ρ · tx (signed), scale, then shift: the shift's point (−tx, −ty) lands at 0.
    const double rho = 0.3 / 1920;
    const ViewParameter turned(hd(ViewMode::Free, true, 0.3), setupTrafo(-200, 30, 2), 2);
    const auto &m = turned.transform();
    EXPECT_NEAR(m[0], 2 * std::cos(-200 * rho), 1e-12);
    EXPECT_NEAR(m[4], 2 * std::sin(-200 * rho), 1e-12);
    EXPECT_NEAR(m[0] * 200 + m[1] * -30 + m[3], 0, 1e-9);
    EXPECT_NEAR(m[4] * 200 + m[5] * -30 + m[7], 0, 1e-9);
}

TEST(ViewParameter, EqualValuesHashAlikeAndPrintTheirFields)
{
    const ViewParameter a(hd(ViewMode::Autozoom), setupTrafo(1, 2, 0.75), 0.5);
    const ViewParameter b(hd(ViewMode::Autozoom), setupTrafo(1, 2, 0.75), 0.5);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, a.withRequestedScale(0.6));
    std::unordered_set<ViewParameter> set{a, b, a.withTrafo(setupTrafo(0, 0, 1))};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE(a.toString().find("ViewMode.autozoom"), std::string::npos);
    EXPECT_NE(a.toString().find("scale: 0.75"), std::string::npos);
}

// Where a limit's denominator reaches 0 (the content shifted to its own half, wv − |tx| or
// hv − |ty|; a turn to a right angle, cos θ), the limit stays a finite non-negative number and the
// mappings give a finite transformation with a scale above 0.
TEST(ViewSetup, GuardsEveryDenominatorOfItsLimits)
{
    const double rightAngleAt480 = std::numbers::pi / 2 * 1920 / 480;
    struct Case
    {
        const char *name;
        ViewSetup setup;
        TransformationParameter trafo;
    };
    const Case cases[] = {
        {"at the content's half", hd(ViewMode::Autozoom), setupTrafo(960, 540, 1)},
        {"past it", hd(ViewMode::Autozoom), setupTrafo(-1200, -700, 0.2)},
        {"at a right angle", hd(ViewMode::Autozoom, false, rightAngleAt480), setupTrafo(480, 0, 1)},
        {"at a right angle with borders", hd(ViewMode::Constrained, true, rightAngleAt480),
         setupTrafo(-480, 10, 0.8)},
        {"nothing to show", ViewSetup(ViewMode::Autozoom, false, {960, 540}, {}, 0.3),
         setupTrafo(5, 5, 1)},
        {"no viewport", ViewSetup(ViewMode::Constrained, false, {}, {1920, 1080}, 0),
         setupTrafo(0, 0, 0)},
    };
    const auto finiteLimit = [](double limit) { return std::isfinite(limit) && limit >= 0; };
    const auto showable = [](const TransformationParameter &t) {
        return t.isFinite() && t.scale() > 0;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [tx, ty] = c.trafo.translation();
        EXPECT_TRUE(finiteLimit(c.setup.minHorizontalScale(tx)));
        EXPECT_TRUE(finiteLimit(c.setup.noBorderMinVerticalScale(tx)));
        EXPECT_TRUE(finiteLimit(c.setup.minVAutoScale(c.trafo)));
        EXPECT_TRUE(finiteLimit(c.setup.maxHorizontalTranslation(c.trafo.scale())));
        const auto [top, bottom] = c.setup.verticalBorders(c.trafo);
        EXPECT_TRUE(std::isfinite(top) && std::isfinite(bottom));
        for (const bool borders : {false, true}) {
            const ViewSetup setup = c.setup.withAllowBorders(borders);
            EXPECT_TRUE(showable(setup.mapToConstrained(c.trafo)))
                << setup.mapToConstrained(c.trafo).toString();
            EXPECT_TRUE(showable(setup.mapToAutoZoomed(c.trafo).trafo))
                << setup.mapToAutoZoomed(c.trafo).trafo.toString();
        }
    }
}
