/*
 * Steers a PresentationMenuController through a scripted service and checks its texts, its main
 * button and its error line. The fake's fields are set directly, and the menu is expected to
 * answer from their current values whenever it is asked. toggle() either presents or stops,
 * depending on the state of the service, so a test has to put that state right before it presses.
 */
#include "app/features/scene_container/view/menu/presentation_menu_controller.h"

#include "app/shared/presentation/presentation_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zavro {
namespace {

/// A service the test steers: presenting succeeds unless `refuse` is set, throws when `fail` is.
class ScriptedPresentationService : public PresentationService
{
public:
    const std::vector<ExternalDisplay> &displays() const override { return list; }
    ExternalDisplayState state() const override { return current; }
    void refresh() override { ++refreshes; }
    // The id is noted before anything can fail, so refused and failed attempts are recorded too. A
    // refusal leaves the state as it was but still emits changed(), while a thrown error leaves
    // before the signal.
    void present(const std::string &displayId) override
    {
        presented.push_back(displayId);
        if (fail)
            throw std::runtime_error("host gone");
        if (!refuse)
            current = ExternalDisplayState::Presenting;
        Q_EMIT changed();
    }
    void stop() override
    {
        ++stops;
        current = ExternalDisplayState::Available;
        Q_EMIT changed();
    }

    std::vector<ExternalDisplay> list;
    ExternalDisplayState current = ExternalDisplayState::None;
    std::vector<std::string> presented;
    int stops = 0;
    int refreshes = 0;
    bool refuse = false;
    bool fail = false;
};

// With mirrored false the display is an extended one, the kind on which a presentation can start.
ExternalDisplay display(const char *id, bool mirrored)
{
    return {id, std::string("Beamer ") + id, 1920, 1080, mirrored};
}

TEST(PresentationMenuController, DescribesTheFirstDisplayAndPresentsOnTheFirstExtendedOne)
{
    ScriptedPresentationService service;
    PresentationMenuController menu(&service);
    struct Case
    {
        const char *name;
        std::vector<ExternalDisplay> displays;
        ExternalDisplayState state;
        const char *title;
        bool enabled;
    };
    // The button is enabled when there is an extended display to start on or a running
    // presentation to stop. That is why "presenting on mirrored displays only" is enabled although
    // nothing could be started there.
    const Case cases[] = {
        {"nothing connected", {}, ExternalDisplayState::None, "No external display", false},
        {"one mirrored display",
         {display("m", true)},
         ExternalDisplayState::Available,
         "External display detected",
         false},
        {"mirrored first, extended second",
         {display("m", true), display("x", false)},
         ExternalDisplayState::Available,
         "External display detected",
         true},
        {"an extended display",
         {display("x", false)},
         ExternalDisplayState::Available,
         "External display ready",
         true},
        {"presenting on mirrored displays only",
         {display("m", true)},
         ExternalDisplayState::Presenting,
         "External display detected",
         true},
        {"presenting",
         {display("x", false)},
         ExternalDisplayState::Presenting,
         "Presentation running",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        service.list = c.displays;
        service.current = c.state;
        EXPECT_EQ(menu.statusTitle().toStdString(), c.title);
        EXPECT_EQ(menu.mainEnabled(), c.enabled);
    }
    service.list = {};
    EXPECT_EQ(menu.statusText().toStdString(), "Connect a second display.");
    service.list = {display("m", true), display("x", false)};
    // The text describes the first display, m, even though the presentation would go to x.
    EXPECT_EQ(menu.statusText().toStdString(),
              "Beamer m · 1920 × 1080\nThis display is mirroring another display. Configure it "
              "as an extended display in the system display settings to start the presentation.");
    // The last case of the loop left the state at Presenting. Without this reset the first
    // toggle() would stop instead of start.
    service.current = ExternalDisplayState::Available;
    menu.toggle();
    EXPECT_EQ(service.presented, std::vector<std::string>{"x"});
    EXPECT_EQ(menu.mainLabel().toStdString(), "Stop presentation");
    // The first press moved the fake to Presenting, so the same call now stops.
    menu.toggle();
    EXPECT_EQ(service.stops, 1);
}

TEST(PresentationMenuController, AFailedStartShowsItsLineUntilTheNextPress)
{
    ScriptedPresentationService service;
    service.list = {display("x", false)};
    service.current = ExternalDisplayState::Available;
    PresentationMenuController menu(&service);

    service.refuse = true;
    menu.toggle();
    // A refusal raises no error; the menu has to notice that the state is still Available after
    // present() returned.
    EXPECT_EQ(menu.error().toStdString(), "Presentation could not be started.");
    EXPECT_FALSE(menu.busy());

    service.refuse = false;
    service.fail = true;
    // The fake throws out of present(), and toggle() must catch that, or the exception would end
    // the test here.
    menu.toggle();
    EXPECT_EQ(menu.error().toStdString(), "Presentation could not be started.")
        << "an error the service raises";

    service.fail = false;
    menu.toggle();
    EXPECT_TRUE(menu.error().isEmpty());
    EXPECT_TRUE(menu.presenting());
}

TEST(PresentationMenuController, WithoutAServiceSaysPresentingIsNotAvailable)
{
    PresentationMenuController menu(nullptr);
    EXPECT_FALSE(menu.available());
    EXPECT_EQ(menu.statusTitle().toStdString(), "Not available");
    EXPECT_FALSE(menu.mainEnabled());
    // Without a service both calls must simply return; the test passes when neither touches the
    // null pointer.
    menu.toggle();
    menu.rescan();
}

} // namespace
} // namespace zavro
