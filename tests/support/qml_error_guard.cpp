/*
 * Turns script errors that the QML engine merely logs into test failures. A Qt message handler
 * sorts each matching message into an allowance, the running test's list or the list for errors
 * outside tests, then passes it on. A gtest listener opens and closes each test's period and
 * reports what was caught. Both sides share one state behind a mutex, since messages can come from
 * any thread. The guard has to be installed before the tests run, and errors outside them are
 * asked for afterwards.
 */
#include "tests/support/qml_error_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace zavro::test {
namespace {

// Permission for script errors during one test; it is dropped when that test ends.
struct Allowance
{
    /// Empty: any file.
    std::string file;
    std::string reason;
    // Counts the errors this entry absorbed; an entry still at 0 is not mentioned at the end of
    // the test.
    int passed = 0;
};

/// What the handler, called on any thread, shares with the listener on the main thread.
struct GuardState
{
    // Held for every access to the fields below.
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    bool inTest = false;
    // Emptied whenever it is reported, so no error is reported twice.
    std::vector<std::string> caught;
    std::vector<std::string> outsideTests;
    std::vector<Allowance> allowances;
};

GuardState &state()
{
    static GuardState guard;
    return guard;
}

// A warning such as "qrc:/Main.qml:12:5: TypeError: x" counts. The same text at debug level does
// not, nor does one without a line number.
bool isScriptError(QtMsgType type, const QString &message)
{
    // The engine's form: "<url>:<line>[:<column>]: TypeError: ...".
    static const QRegularExpression error(
        QStringLiteral(R"(:\d+(:\d+)?: (TypeError|ReferenceError): )"));
    return (type == QtWarningMsg || type == QtCriticalMsg) && error.match(message).hasMatch();
}

// The slash and colon pin down the whole file name: "Main.qml" matches "/Main.qml:12" but not
// "/OtherMain.qml:12".
bool names(const std::string &message, const std::string &file)
{
    return file.empty() || message.find('/' + file + ':') != std::string::npos;
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    auto &guard = state();
    QtMessageHandler previous = nullptr;
    {
        // The lock covers only the sorting. The previous handler runs after it is released, so
        // slow output does not hold up other threads that log.
        std::lock_guard lock(guard.mutex);
        previous = guard.previous;
        if (isScriptError(type, message)) {
            const std::string text = message.toStdString();
            auto allowed = std::find_if(guard.allowances.begin(), guard.allowances.end(),
                                        [&](const Allowance &a) { return names(text, a.file); });
            // The first matching allowance takes the error, so one for any file, added early, also
            // absorbs what a later, narrower one names.
            if (allowed != guard.allowances.end())
                ++allowed->passed;
            else
                (guard.inTest ? guard.caught : guard.outsideTests).push_back(text);
        }
    }
    // Reached for allowed errors too, so they still show in the log.
    if (previous)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

/// The messages in the order they first came, each with its count.
std::string listed(const std::vector<std::string> &messages)
{
    // A list searched from the front keeps first-come order, which a map would lose: A, B, A
    // becomes "2x A", then "1x B".
    std::vector<std::pair<std::string, int>> distinct;
    for (const auto &message : messages) {
        auto found = std::find_if(distinct.begin(), distinct.end(),
                                  [&](const auto &seen) { return seen.first == message; });
        if (found != distinct.end())
            ++found->second;
        else
            distinct.emplace_back(message, 1);
    }
    std::string text;
    for (const auto &[message, count] : distinct)
        text += "  " + std::to_string(count) + "x " + message + '\n';
    return text;
}

void failOnQmlErrorsAt(const char *file, int line);

class QmlErrorListener final : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        std::lock_guard lock(state().mutex);
        state().inTest = true;
        state().allowances.clear();
    }
    // The order matters. Pending deletions run first, in rounds because a destructor may itself
    // call deleteLater, then the errors are reported, and only then does inTest drop, so teardown
    // errors are charged to this test.
    void OnTestEnd(const testing::TestInfo &info) override
    {
        // The test's windows and pages are deleted later; their bindings' last errors are its own.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        failOnQmlErrorsAt(info.file(), info.line());
        std::vector<Allowance> allowances;
        {
            std::lock_guard lock(state().mutex);
            state().inTest = false;
            // Moved out under the lock, so the printing below needs none.
            allowances = std::exchange(state().allowances, {});
        }
        for (const auto &allowance : allowances)
            if (allowance.passed > 0)
                std::printf("[ QML      ] %d script error(s) %s let pass: %s\n", allowance.passed,
                            allowance.file.empty() ? "from any file"
                                                   : ("from " + allowance.file).c_str(),
                            allowance.reason.c_str());
    }
};

void failOnQmlErrorsAt(const char *file, int line)
{
    std::vector<std::string> caught;
    {
        std::lock_guard lock(state().mutex);
        // Taking the list means a check in the middle of a test leaves only later errors for the
        // one at its end.
        caught = std::exchange(state().caught, {});
    }
    if (!caught.empty())
        ADD_FAILURE_AT(file, line) << "QML logged script errors during this test:\n"
                                   << listed(caught);
}

void allow(std::string file, const std::string &reason)
{
    std::lock_guard lock(state().mutex);
    // Works from now on only; an error already caught still fails the test.
    state().allowances.push_back({std::move(file), reason, 0});
}

} // namespace

void installQmlErrorGuard()
{
    {
        std::lock_guard lock(state().mutex);
        // Installed while the lock is held: a message arriving on another thread waits in the
        // handler until `previous` is set.
        state().previous = qInstallMessageHandler(handle);
    }
    // gtest takes ownership of the listener. It sends end events in reverse order of registration,
    // so this one can add its failure before the default printer reports the test's result.
    testing::UnitTest::GetInstance()->listeners().Append(new QmlErrorListener);
}

void allowQmlErrorsFrom(const std::string &file, const std::string &reason)
{
    allow(file, reason);
}

void allowAnyQmlErrors(const std::string &reason)
{
    allow({}, reason);
}

void failOnQmlErrorsSoFar()
{
    failOnQmlErrorsAt(__FILE__, __LINE__);
}

bool qmlErrorsOutsideTests()
{
    std::vector<std::string> outside;
    {
        std::lock_guard lock(state().mutex);
        // Clears the list, so a second call returns true only if new errors have come in since.
        outside = std::exchange(state().outsideTests, {});
    }
    if (!outside.empty())
        std::fprintf(stderr, "QML logged script errors outside any test:\n%s",
                     listed(outside).c_str());
    return !outside.empty();
}

} // namespace zavro::test
