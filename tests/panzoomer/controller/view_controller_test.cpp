/*
 * Checks how a view onto content gets its scale and shift from the content size, the viewport
 * size, the mode and the scaling asked for. Tests feed a ViewController sizes and views in
 * different orders and compare its current value with results worked out by hand. Shifts count in
 * content units from the centre, and a scale of 0.5 shows 1000 units on 500. The last test sends
 * degenerate numbers through layout, direct views and gestures, and asks only that the result can
 * still be drawn.
 */
#include "panzoomer/controller/view_controller.h"
#include "panzoomer/gestures/panzoom_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace zavro;

namespace {

constexpr double controllerNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TransformationParameter controllerTrafo(double tx, double ty, double s)
{
    return {{tx, ty}, s};
}

// A 1080p video laid out in a viewport half its size: cover and fit both give 0.5.
struct LaidOut
{
    // The mode and the border rule are set before the sizes, so the first layout already follows
    // them. Both ratios agree, 960 / 1920 and 540 / 1080, so tests can start from 0.5 whichever
    // scaling applies.
    explicit LaidOut(ViewMode mode, std::optional<ContentScaling> scaling = std::nullopt)
    {
        controller.setMode(mode);
        controller.allowBorder(false);
        controller.updateContent({1920, 1080}, 0, scaling);
        controller.updateViewPort({960, 540});
    }
    ViewController controller;
};

// Comparisons with a not-a-number are false, but infinity passes them, so each value is also
// checked for being finite. The entries of the matrix are checked as well, because a product can
// overflow although its factors are finite.
void expectShowable(const ViewParameter &value)
{
    const auto &t = value.trafo();
    EXPECT_TRUE(std::isfinite(t.scale()) && t.scale() > 0) << value.toString();
    EXPECT_TRUE(t.translation().isFinite()) << value.toString();
    EXPECT_TRUE(std::isfinite(value.requestedScale()) && value.requestedScale() > 0)
        << value.toString();
    EXPECT_TRUE(std::isfinite(value.border()) && value.border() >= 0) << value.toString();
    for (const double entry : value.transform())
        EXPECT_TRUE(std::isfinite(entry)) << value.toString();
}

} // namespace

TEST(ViewController, TheFirstLayoutChoosesTheScaleAndLaterOnesKeepTheZoomOnTheScaledContent)
{
    ViewController controller;
    controller.updateContent({1000, 500}, 0, std::nullopt);
    EXPECT_EQ(controller.value().trafo().scale(), 1); // no viewport yet, no scaling: kept

    // Cover takes the larger ratio: 500 / 1000 is 0.5 and 500 / 500 is 1, so the scale is 1.
    controller.updateViewPort({500, 500});
    EXPECT_DOUBLE_EQ(controller.value().trafo().scale(), 1.0); // cover fills the height
    // A new cover would give 0.5 here. This controller was given neither a mode nor a scaling, and
    // a later viewport leaves its scale alone.
    controller.updateViewPort({250, 250});
    EXPECT_DOUBLE_EQ(controller.value().trafo().scale(), 1.0);
    EXPECT_EQ(controller.value().viewSetup().viewPort(), (ViewSize{250, 250}));

    ViewController fitting;
    fitting.setMode(ViewMode::Constrained);
    fitting.updateContent({1000, 500}, 0, ContentScaling::Fit);
    // Fit takes the smaller ratio, 500 / 1000 = 0.5; for the narrower viewport below it is 250 /
    // 1000 = 0.25.
    fitting.updateViewPort({500, 500});
    EXPECT_DOUBLE_EQ(fitting.value().trafo().scale(), 0.5);
    // A panel narrows the viewport: the content is fitted again, not cut off at its sides.
    fitting.updateViewPort({250, 500});
    EXPECT_DOUBLE_EQ(fitting.value().trafo().scale(), 0.25);
    // Zoomed in twice the fit, the zoom stays twice the fit of the next viewport.
    fitting.setView(controllerTrafo(0, 0, 0.5), true);
    // The view of 0.5 was twice the fit of 0.25. The fit is now 0.5 again, so the scale becomes 2
    // * 0.5 = 1.
    fitting.updateViewPort({500, 500});
    EXPECT_DOUBLE_EQ(fitting.value().trafo().scale(), 1.0);
    // The video's own size, told without a scaling: shown as large as before on screen.
    fitting.updateContent({2000, 1000}, 0, std::nullopt);
    EXPECT_DOUBLE_EQ(fitting.value().trafo().scale(), 0.5);
    EXPECT_EQ(fitting.contentScaling(), ContentScaling::Fit);
    // The fit rises from 500 / 2000 = 0.25 to 1000 / 2000 = 0.5. The zoom of twice the fit
    // survived the change of content, so the scale is 1 again.
    fitting.updateViewPort({1000, 1000});
    EXPECT_DOUBLE_EQ(fitting.value().trafo().scale(), 1.0);
}

TEST(ViewController, NewContentTakesTheScaleOfItsScalingOrKeepsTheScaleWithin)
{
    LaidOut laidOut(ViewMode::Constrained);
    auto &controller = laidOut.controller;
    // At scale 2 the viewport shows 480 units, 240 to each side of its centre. The shift may reach
    // 960 - 240 = 720, so 600 is kept as given.
    controller.setView(controllerTrafo(600, 0, 2), true);
    EXPECT_DOUBLE_EQ(controller.value().trafo().translation().dx, 600);
    // Without a scaling the scale stays, and the limits apply to the new content.
    controller.updateContent({1280, 720}, 0, std::nullopt);
    EXPECT_DOUBLE_EQ(controller.value().trafo().scale(), 2);
    // Half the new width less half of what is visible leaves 400, and the old shift of 600 is cut
    // back to it.
    EXPECT_DOUBLE_EQ(controller.value().trafo().translation().dx, 640 - 240);

    // A square in the wide viewport: its height's fit shows it whole, with bands at its sides.
    controller.updateContent({1000, 1000}, 0, ContentScaling::FitVertically);
    // The height decides: 540 / 1000 = 0.54. The square is then 540 wide in a viewport of 960, so
    // there is nothing to pan sideways and the shift returns to 0.
    EXPECT_DOUBLE_EQ(controller.value().trafo().scale(), 0.54);
    EXPECT_DOUBLE_EQ(controller.value().trafo().translation().dx, 0);
    EXPECT_EQ(controller.contentScaling(), ContentScaling::FitVertically);
}

TEST(ViewController, AutozoomKeepsTheRequestedScaleWhilePanningAndTakesItFromAZoom)
{
    LaidOut laidOut(ViewMode::Autozoom);
    auto &controller = laidOut.controller;
    EXPECT_DOUBLE_EQ(controller.value().requestedScale(), 0.5);

    // A pan starts from the requested scale, whatever scale it carries.
    controller.setView(controllerTrafo(-100, 0, 0.9), false);
    EXPECT_DOUBLE_EQ(controller.value().trafo().scale(), 480.0 / 860);
    EXPECT_DOUBLE_EQ(controller.value().requestedScale(), 0.5);
    // Passes the enlarged scale back in, as a running pan would. At the centre 480 / 960 = 0.5 is
    // enough, so the view falls back to the requested scale and the enlargement does not stick.
    controller.setView(controllerTrafo(0, 0, controller.value().trafo().scale()), false);
    EXPECT_DOUBLE_EQ(controller.value().trafo().scale(), 0.5);

    // With true the scale counts as a wish of its own: 1.5 is above the 0.5 needed at the centre,
    // so it is shown and becomes the new requested scale.
    controller.setView(controllerTrafo(0, 0, 1.5), true);
    EXPECT_DOUBLE_EQ(controller.value().trafo().scale(), 1.5);
    EXPECT_DOUBLE_EQ(controller.value().requestedScale(), 1.5);
}

TEST(ViewController, FreeAfterConstrainedKeepsTheTransformationAndDropsTheBands)
{
    ViewController controller;
    controller.setMode(ViewMode::Constrained);
    controller.updateContent({1000, 500}, 0, ContentScaling::Fit);
    controller.updateViewPort({1000, 1000});
    // The fit is 1, limited by the width. The content is 500 high in 1000, which leaves a band of
    // 250 above and below.
    EXPECT_DOUBLE_EQ(controller.value().border(), 250);
    const auto shown = controller.value().trafo();

    controller.setMode(ViewMode::Free);
    EXPECT_EQ(controller.value().trafo(), shown);
    EXPECT_EQ(controller.value().border(), 0);
    // Free mode applies no limits: a shift far beyond the content and a tiny scale come back
    // exactly as given.
    controller.setView(controllerTrafo(5000, -7, 0.01), false);
    EXPECT_EQ(controller.value().trafo(), controllerTrafo(5000, -7, 0.01));
}

TEST(ViewController, TellsItsListenersOnlyOfValuesThatDiffer)
{
    ViewController controller;
    std::vector<ViewParameter> heard;
    auto subscription = controller.values().listen([&](const auto &v) { heard.push_back(v); });
    ASSERT_EQ(heard.size(), 1u); // the current value first
    // The mode and the view set here equal what the controller starts with, so the listener hears
    // nothing and the count stays at 1.
    controller.setMode(ViewMode::Free);
    controller.setView(controllerTrafo(0, 0, 1), true);
    EXPECT_EQ(heard.size(), 1u);
    controller.setView(controllerTrafo(1, 0, 1), true);
    EXPECT_EQ(heard.size(), 2u);

    bool ended = false;
    // The third callback runs when the stream ends, which dispose() brings about.
    auto ending = controller.values().listen([](const auto &) {}, {}, [&] { ended = true; });
    controller.dispose();
    EXPECT_TRUE(ended);
    // After dispose() the controller ignores new views; the value remains the last one set before
    // it.
    controller.setView(controllerTrafo(2, 0, 1), true);
    EXPECT_EQ(controller.value().trafo(), controllerTrafo(1, 0, 1));
}

// Degenerate sizes and values from a peer never reach the transform as an infinite, negative or
// not-a-number scale: the content shifted to its own half (wv − |tx| = 0), a turn to a right
// angle (cos θ = 0), no content, no viewport, and numbers that are no numbers.
TEST(ViewController, DegenerateSizesAndValuesGiveFiniteNonNegativeScales)
{
    struct Case
    {
        const char *name;
        ViewSize content;
        ViewSize viewPort;
        double maxRotation;
        TransformationParameter view;
    };
    // The turn grows with the shift as a share of the content's width. This value is 2π, and a
    // shift of 480 in 1920 is a quarter, so the turn comes to π / 2.
    const double rightAngleAt480 = std::numbers::pi / 2 * 1920 / 480;
    // The shifts are picked around half the width, 960: a shift of 960 leaves 0 units to fill the
    // viewport with, and one of 5000 leaves 960 - 5000 = -4040. A plain division would give an
    // infinite or a negative scale.
    const Case cases[] = {
        {"shifted to the content's half", {1920, 1080}, {960, 540}, 0, controllerTrafo(960, 0, 1)},
        {"shifted past it", {1920, 1080}, {960, 540}, 0, controllerTrafo(-5000, 540, 1)},
        {"turned to a right angle",
         {1920, 1080},
         {960, 540},
         rightAngleAt480,
         controllerTrafo(480, 0, 1)},
        {"turned past it", {1920, 1080}, {960, 540}, 40, controllerTrafo(700, 100, 0.7)},
        {"no content", {0, 0}, {960, 540}, 0.3, controllerTrafo(10, 10, 1)},
        {"no content height", {1920, 0}, {960, 540}, 0, controllerTrafo(0, 10, 1)},
        {"no viewport", {1920, 1080}, {0, 0}, 0, controllerTrafo(0, 0, 1)},
        {"unreal sizes",
         {controllerNotANumber, -1},
         {infinity, controllerNotANumber},
         controllerNotANumber,
         controllerTrafo(0, 0, 1)},
        {"zero scale", {1920, 1080}, {960, 540}, 0, controllerTrafo(0, 0, 0)},
        {"negative scale", {1920, 1080}, {960, 540}, 0.3, controllerTrafo(0, 0, -2)},
        {"not a number",
         {1920, 1080},
         {960, 540},
         0.3,
         controllerTrafo(controllerNotANumber, infinity, controllerNotANumber)},
        {"infinite scale", {1920, 1080}, {960, 540}, 0.3, controllerTrafo(1e300, -1e300, infinity)},
    };
    for (const auto &c : cases) {
        for (const auto mode : {ViewMode::Free, ViewMode::Constrained, ViewMode::Autozoom}) {
            for (const bool borders : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " " + viewModeText(mode) +
                             (borders ? " with borders" : ""));
                // A new controller for each combination, so that a value left by one case cannot
                // hide or cause a failure in the next.
                ViewController controller;
                controller.setMode(mode);
                controller.allowBorder(borders);
                controller.updateContent(c.content, c.maxRotation, ContentScaling::Cover);
                controller.updateViewPort(c.viewPort);
                expectShowable(controller.value());
                // The same view is set twice, first as a pan and then as a zoom, because the two
                // take the scale from different places.
                controller.setView(c.view, false);
                expectShowable(controller.value());
                controller.setView(c.view, true);
                expectShowable(controller.value());
                // The gestures act on the controller they are given, so its value shows their
                // effect. Updates lie between a start and a stop, and go from a moderate pan to a
                // huge shift with a large zoom and then to a zoom factor near 0. The value is
                // checked once, after the scroll at the end.
                PanzoomController gestures(controller);
                gestures.onPanzoomStarted();
                gestures.onPanzoomUpdated({300, -200}, {0, 0}, 1);
                gestures.onPanzoomUpdated({1e9, 1e9}, {480, 270}, 40);
                gestures.onPanzoomUpdated({0, 0}, {480, 270}, 1e-12);
                gestures.onPanzoomStopped();
                gestures.onScrolled({10, 10}, -1e6);
                expectShowable(controller.value());
            }
        }
    }
}
