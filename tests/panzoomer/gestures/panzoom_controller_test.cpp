/*
 * Feeds wheel steps and drag or pinch updates through a real ViewController and checks the scale,
 * requested scale and shift that result. The two point helpers undo each other: a test notes which
 * content point lies under the pointer, applies the input, then asks where that point is shown.
 * The last test leaves the controllers out and checks the pan and zoom arithmetic directly, with
 * rotation on.
 */
#include "panzoomer/controller/view_controller.h"
#include "panzoomer/gestures/panzoom_controller.h"
#include "panzoomer/gestures/panzoomer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zavro;

namespace {

TransformationParameter panzoomTrafo(double tx, double ty, double s)
{
    return {{tx, ty}, s};
}

// The screen point (relative to the viewport's centre) of content point `p` under `value`.
ViewOffset screenOf(const ViewParameter &value, ViewOffset p)
{
    // The matrix is read row by row, four entries to a row, so the shift sits in entries 3 and 7.
    const auto &m = value.transform();
    return {m[0] * p.dx + m[1] * p.dy + m[3], m[4] * p.dx + m[5] * p.dy + m[7]};
}

// The content point (relative to the content's centre) under screen point `f`.
ViewOffset contentUnder(const ViewParameter &value, ViewOffset f)
{
    const auto &m = value.transform();
    // Takes off the shift, then inverts the 2 × 2 turn and scale. For those the determinant is the
    // scale squared, so a scale of 0 has no answer.
    const double det = m[0] * m[5] - m[1] * m[4];
    const double x = f.dx - m[3];
    const double y = f.dy - m[7];
    return {(m[5] * x - m[1] * y) / det, (-m[4] * x + m[0] * y) / det};
}

struct Viewport
{
    explicit Viewport(ViewMode mode, double maxRotation = 0)
    {
        controller.setMode(mode);
        controller.allowBorder(false);
        controller.updateContent({1920, 1080}, maxRotation, ContentScaling::Cover);
        controller.updateViewPort({960, 540});
    }
    ViewController controller;
    // Keeps using the controller it is given, so that one must be declared first: members are
    // built in order and destroyed in reverse.
    PanzoomController gestures{controller};
};

} // namespace

TEST(PanzoomController, AWheelStepOfAHundredPixelsZoomsByEToTheMinusATenthAboutThePointer)
{
    Viewport free(ViewMode::Free);
    free.controller.setView(panzoomTrafo(0, 0, 1), true);
    const ViewOffset pointer{900, 100}; // in the viewport's coordinates
    const ViewOffset fromCentre = pointer - ViewOffset{480, 270};
    // Must be read before the scroll. The pointer lies at (420, −170) from the centre, so a zoom
    // about the centre instead would fail the checks below.
    const auto underPointer = contentUnder(free.controller.value(), fromCentre);

    free.gestures.onScrolled(pointer, 100);
    EXPECT_NEAR(free.controller.value().trafo().scale(), std::exp(-0.1), 1e-12);
    EXPECT_NEAR(std::exp(-0.1), 0.905, 1e-3);
    const auto stays = screenOf(free.controller.value(), underPointer);
    EXPECT_NEAR(stays.dx, fromCentre.dx, 1e-9);
    EXPECT_NEAR(stays.dy, fromCentre.dy, 1e-9);
    EXPECT_FALSE(free.gestures.isActive());

    // Zooming out never goes below the width's fit where the mode has limits.
    for (const auto mode : {ViewMode::Constrained, ViewMode::Autozoom}) {
        Viewport limited(mode);
        // Unlimited, this would give 0.5 · e^−0.1 ≈ 0.452. The step back then counts from the 0.5
        // shown and reaches about 0.553; counted from 0.452 it would only return to 0.5.
        limited.gestures.onScrolled(pointer, 100);
        EXPECT_DOUBLE_EQ(limited.controller.value().trafo().scale(), 0.5);
        limited.gestures.onScrolled(pointer, -100);
        EXPECT_NEAR(limited.controller.value().trafo().scale(), 0.5 * std::exp(0.1), 1e-12);
    }
}

TEST(PanzoomController, AppliesUpdatesOnlyWithinAGestureAndCountsAScaledGestureAsAZoom)
{
    struct Case
    {
        const char *name;
        std::function<void(PanzoomController &)> gesture;
        double scale;        // shown afterwards
        double requested;    // requested afterwards
        double translationX; // afterwards
    };
    // Autozoom at the width's fit (0.5); a pan of 40 px is 80 content units at that scale.
    const Case cases[] = {
        {"an update before any start",
         [](PanzoomController &g) {
             g.onPanzoomUpdated({40, 0}, {480, 270}, 2);
         },
         0.5, 0.5, 0},
        {"an update after the stop",
         [](PanzoomController &g) {
             g.onPanzoomStarted();
             g.onPanzoomStopped();
             g.onPanzoomUpdated({40, 0}, {480, 270}, 2);
         },
         0.5, 0.5, 0},
        {"a drag keeps the requested scale",
         [](PanzoomController &g) {
             g.onPanzoomStarted();
             // The shift of 80 leaves 960 − 80 = 880 units to cover the viewport's half of 480, so
             // about 0.545 is shown while 0.5 stays requested.
             g.onPanzoomUpdated({40, 0}, {480, 270}, 1);
             g.onPanzoomStopped();
         },
         480.0 / (960 - 80), 0.5, 80},
        {"a pinch sets it",
         [](PanzoomController &g) {
             g.onPanzoomStarted();
             g.onPanzoomUpdated({0, 0}, {480, 270}, 2);
             g.onPanzoomStopped();
         },
         1.0, 1.0, 0},
        {"a pinch's scale counts from its start",
         [](PanzoomController &g) {
             g.onPanzoomStarted();
             g.onPanzoomUpdated({0, 0}, {480, 270}, 2);
             g.onPanzoomUpdated({0, 0}, {480, 270}, 2);
             // Three times the starting 0.5 is 1.5; multiplying from update to update would give
             // 0.5 · 2 · 2 · 3 = 6.
             g.onPanzoomUpdated({0, 0}, {480, 270}, 3);
             g.onPanzoomStopped();
         },
         1.5, 1.5, 0},
        {"a scale that is no scale",
         [](PanzoomController &g) {
             g.onPanzoomStarted();
             // The whole update is dropped, its pan of 40 px included, hence the expected shift of
             // 0.
             g.onPanzoomUpdated({40, 0}, {480, 270}, 0);
             g.onPanzoomUpdated({40, 0}, {480, 270}, -1);
             g.onPanzoomStopped();
         },
         0.5, 0.5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Viewport viewport(ViewMode::Autozoom);
        c.gesture(viewport.gestures);
        const auto &value = viewport.controller.value();
        EXPECT_NEAR(value.trafo().scale(), c.scale, 1e-12);
        EXPECT_NEAR(value.requestedScale(), c.requested, 1e-12);
        EXPECT_NEAR(value.trafo().translation().dx, c.translationX, 1e-9);
    }
}

// With a turn the point under the finger follows the finger: a pan moves the content point
// under the focus by the screen movement (to first order in the step).
TEST(Panzoomer, APanWithRotationMovesThePointUnderTheFocusWithTheFinger)
{
    // The factor is 0.6 / 1920 per unit of horizontal shift, so the shift of 150 used below turns
    // the content by about 0.047 rad.
    const ViewSetup setup(ViewMode::Free, true, {960, 540}, {1920, 1080}, 0.6);
    const Panzoomer panzoomer(setup.rotationFactor());
    const ViewParameter before(setup, panzoomTrafo(150, -40, 1.5), 1.5);
    const ViewOffset focus{120, -80};
    // Kept small because the error grows with the step; the tolerance of 1e-4 leaves room for it.
    const ViewOffset step{0.5, -0.25};
    const auto grabbed = contentUnder(before, focus);
    const ViewParameter after(setup, panzoomer.pan(before.trafo(), focus, step), 1.5);
    const auto moved = screenOf(after, grabbed);
    EXPECT_NEAR(moved.dx, focus.dx + step.dx, 1e-4);
    EXPECT_NEAR(moved.dy, focus.dy + step.dy, 1e-4);

    EXPECT_EQ(panzoomer.pan(before.trafo(), focus, {0, 0}), before.trafo());
    EXPECT_EQ(panzoomer.zoom(before.trafo(), focus, 1), before.trafo());
}
