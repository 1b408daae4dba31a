#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zavro {

/// Turns the signals that ask the process to end (SIGTERM from a session's logout or `kill`,
/// SIGINT from a terminal's Ctrl-C, SIGHUP when the terminal goes) into a call of `onSignal` on
/// the main thread, so the App ends as it does when its window closes: its exit steps run, and
/// the database rolls back the transaction it is in and closes the file. Without this the process
/// ends inside whatever it writes and leaves a journal to roll back at the next start.
/// One instance at a time per process (a second one installs nothing); destroying it puts the
/// default handlers back. A second signal ends the process at once, as the first would have
/// without this: whoever asks twice does not want to wait for the exit steps.
class TerminationSignals : public QObject
{
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    /// False when the handlers could not be installed (the signals then end the process as
    /// before).
    bool installed() const { return m_installed; }

private:
    void onReadable();

    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
};

} // namespace zavro
