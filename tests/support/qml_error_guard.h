#pragma once

#include <string>

namespace zavro::test {

/// Fails every test during which QML logged a script error (a `TypeError` or `ReferenceError`),
/// naming each message and how often it came. Such errors do not stop a view: it goes on with
/// a blank field or a missing row, so without this a test that looks at something else passes.
/// Installed once by the view tests' main, before the first test: it chains to the message
/// handler it finds, so the output stays as it was. Messages of any thread count, and so do those
/// that the test's deferred deletes print once it has ended, which the guard delivers before it
/// judges. Messages logged outside any test fail the run at its end.
void installQmlErrorGuard();

/// Lets the running test log script errors whose message names `file` (a QML file name such as
/// "SessionContainerView.qml"); every other one still fails it. `reason` says why, and the guard
/// prints it with the number of messages it let pass. Lasts until the test ends.
void allowQmlErrorsFrom(const std::string &file, const std::string &reason);

/// Lets the running test log script errors from any file, for a test that provokes them on
/// purpose; `reason` says why. Lasts until the test ends.
void allowAnyQmlErrors(const std::string &reason);

/// Fails the running test once, naming every script error logged since it started (or since the
/// last call) that no allowance let pass, and forgets them. The guard calls it as a test ends.
void failOnQmlErrorsSoFar();

/// Whether anything logged outside a test was a script error; each is printed. For the main,
/// after the last deferred deletes.
bool qmlErrorsOutsideTests();

} // namespace zavro::test
