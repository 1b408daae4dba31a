/*
 * Checks two decisions about locations with one table each. For navigation, redirectInputFor
 * combines a location with the app state, and resolveRedirect answers with a target or with
 * nullopt to stay. For the start of the app, isRestorablePath judges a stored path, and
 * resolveInitialLocation returns that path or falls back to "/home".
 */
#include "app/routing/route_redirect.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

// Relies on the default member values of RedirectAppState describing an app that is still loading.
RedirectAppState loading()
{
    return {};
}
// Knows the single entity "e1" unless a row passes its own list, so "x" in a location stands for
// an unknown entity in the rows below.
RedirectAppState running(bool signedIn, std::vector<std::string> entities = {"e1"})
{
    return {RedirectAppState::Phase::Running, signedIn, std::move(entities)};
}
RedirectAppState failed()
{
    return {RedirectAppState::Phase::Error, false, {}};
}

} // namespace

TEST(RouteRedirect, DecidesEveryLocationByStateAccountAndBox)
{
    struct Case
    {
        const char *what;
        const char *location;
        RedirectAppState state;
        bool parked;
        bool proBox;
        std::optional<std::string> expected;
        // Matters when the entity list is empty, which can mean that no teams exist or that none
        // have been read. With "/home/entities/x", signed in and no teams, a restored start stays
        // and an ordinary navigation goes home. Once the list holds "e1", the restored page goes
        // home as well.
        bool restoredStart = false;
    };
    const std::optional<std::string> home = "/home";
    // Left empty on purpose: nullopt means that no redirect takes place.
    const std::optional<std::string> stay;
    // Loading and error states stay put whatever the parked and pro box flags say. While parked,
    // pages below /home lead to "/home", but "/home" itself stays, as redirecting it would lead
    // back to itself. For container ids the encoding counts: "session%3Ae%25201%3As1" yields the
    // entity "e 1" and stays, while "e%25zz" yields "e%zz", which does not decode and goes home
    // even though the list contains that very text.
    const Case cases[] = {
        {"loading, parked, pro box", "/home/entities/x", loading(), true, true, stay},
        {"loading, container", "/home/scene-container/session%3Ax%3As1", loading(), false, false,
         stay},
        {"home while parked", "/home", running(false), true, true, stay},
        {"entity while parked", "/home/entities/e1", running(false), true, false, home},
        {"container while parked", "/home/scene-container/inbox", running(false), true, false,
         home},
        {"settings while parked", "/settings", running(false), true, false, stay},
        {"entity, signed out, pro box", "/home/entities/e1", running(false), false, true, home},
        {"entity, signed out, community box", "/home/entities/e1", running(false), false, false,
         stay},
        {"unknown entity, signed in", "/home/entities/x", running(true), false, false, home},
        {"known entity child, signed in", "/home/entities/e1/tags", running(true), false, false,
         stay},
        {"entities alone", "/home/entities", running(true), false, false, stay},
        {"known entity with encoded id", "/home/entities/e%201", running(true, {"e 1"}), false,
         false, stay},
        {"inbox container", "/home/scene-container/inbox", running(true, {}), false, false, stay},
        {"session shared into the inbox", "/home/scene-container/session%3Aentity_inbox_local%3As1",
         running(true, {}), false, false, stay},
        {"my scenes of an unknown entity", "/home/scene-container/my_scenes%3Ax", running(true),
         false, false, home},
        {"my scenes of a known entity", "/home/scene-container/my_scenes%3Ae1", running(true),
         false, false, stay},
        {"doubly encoded entity id", "/home/scene-container/session%3Ae%25201%3As1",
         running(true, {"e 1"}), false, false, stay},
        {"entity id that does not decode", "/home/scene-container/session%3Ae%25zz%3As1",
         running(true, {"e%zz"}), false, false, home},
        {"unchecked kind", "/home/scene-container/other%3Ax", running(true), false, false, stay},
        {"container, signed out, pro box", "/home/scene-container/inbox", running(false), false,
         true, home},
        {"error state keeps an entity page", "/home/entities/x", failed(), true, true, stay},
        // Restored at start, a page waits for the teams while none has been read yet.
        {"restored team, teams not read yet", "/home/entities/x", running(true, {}), false, false,
         stay, true},
        {"restored container, teams not read yet", "/home/scene-container/session%3Ax%3As1",
         running(true, {}), false, false, stay, true},
        {"restored team the read teams lack", "/home/entities/x", running(true), false, false, home,
         true},
        {"restored team, signed out, pro box", "/home/entities/x", running(false, {}), false, true,
         home, true},
        {"unknown team with no teams, not restored", "/home/entities/x", running(true, {}), false,
         false, home},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto input = redirectInputFor(c.location, c.parked, c.state, c.proBox);
        // redirectInputFor takes no such argument, so the flag has to be set on its result before
        // resolveRedirect reads it.
        input.restoredStart = c.restoredStart;
        EXPECT_EQ(resolveRedirect(input), c.expected);
    }
}

TEST(RouteRedirect, OnlyKnownPrefixesWithoutAStrayInboxAreRestorable)
{
    struct Case
    {
        std::optional<std::string_view> path;
        bool restorable;
    };
    // A known prefix is not enough. "inbox" in an entity path rules it out, even as part of an id
    // such as "inbox_team", whereas the inbox container is a real page and stays restorable. A
    // query, as in "/share/scene?token=1", does not hinder the match.
    const Case cases[] = {
        {std::nullopt, false},
        {"", false},
        {"/home", true},
        {"/home/entities/e1/opponents/o1", true},
        {"/home/entities/inbox_team", false},
        {"/home/scene-container/inbox", true},
        {"/home/scene-container/session%3Ae1%3As1", true},
        // A container reference the App cannot read would open only a page that says so.
        {"/home/scene-container/no-container-kind", false},
        {"/home/scene-container/session%3Ae1%3A", false},
        {"/settings/inbox", false},
        {"/share/scene?token=1", true},
        {"/box-config", true},
        {"/storage", false},
        {"/me/profile", false},
        {"/claim/abc", false},
        {"home", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{c.path.value_or("<none>")});
        EXPECT_EQ(isRestorablePath(c.path), c.restorable);
        // The path is dereferenced just for restorable rows, so the nullopt row, marked false,
        // never reaches it.
        EXPECT_EQ(resolveInitialLocation(c.path),
                  c.restorable ? std::string{*c.path} : std::string{"/home"});
    }
}
