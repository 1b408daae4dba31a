#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class OneShotTimer;
class RootViewLocalizations;
class TimerSource;
template <typename T> class SharedOutcome;

/// The app's small standard dialogs, which the root view draws from this object's properties:
/// an error message, the deletion confirmation, the stop-recording confirmation and the question
/// whether to join a team one was invited to. One dialog at a time: a new one the user asked for
/// ends the open one with none, while a prompt that comes from outside the App (an invitation
/// link) waits until no dialog is open and never takes another's place. Such a prompt has no
/// default button, and its confirming button answers only once the prompt has held the keyboard
/// for `outsidePromptDelay`. Without a root view nothing is shown and every dialog ends at once
/// with none. Main thread only.
class AppMessageDialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view gets it from the App")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(int kind READ kind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed)
    Q_PROPERTY(bool fromOutside READ fromOutside NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
public:
    /// How long a prompt from outside holds the keyboard before its confirming button answers.
    /// A link can bring the App forward while the user types elsewhere: they type on for a
    /// moment before they notice the prompt, and keystrokes already on their way land in it. A
    /// second outlasts both, and a reader hardly waits for it.
    static constexpr auto outsidePromptDelay = std::chrono::milliseconds{1000};

    enum Kind {
        ErrorMessage,
        DeletionConfirmation,
        StopRecordingConfirmation,
        InvitationConfirmation
    };
    Q_ENUM(Kind)
    /// Opens an address in the system's handler; false when it could not.
    using Launcher = std::function<bool(const QUrl &)>;

    /// `timers` time the prompts from outside (Qt's timers when null; tests hand in a manual
    /// source).
    explicit AppMessageDialogs(std::shared_ptr<RootViewLocalizations> rootView,
                               Launcher launcher = {}, std::shared_ptr<TimerSource> timers = {},
                               QObject *parent = nullptr);
    ~AppMessageDialogs() override;

    /// Ends with false for its button, none when dismissed.
    QCoro::Task<std::optional<bool>> showErrorMessage(std::string title, std::string message);
    /// True to delete, false to keep, none when dismissed by a tap outside.
    QCoro::Task<std::optional<bool>> confirmDeletion(std::string name);
    /// True only when the user confirmed; it cannot be dismissed by a tap outside.
    QCoro::Task<bool> confirmStopRecording();
    /// True only when the user chose to join; cancelled, dismissed or without a root view false.
    /// The texts are the caller's, shown as plain text (they carry names from the cloud). A
    /// prompt from outside: it waits while another dialog is open and shows once none is.
    QCoro::Task<bool> confirmInvitation(std::string title, std::string message);
    /// Opens `url`; when that fails, says so in an error message and waits for it to close.
    QCoro::Task<> launchUrl(QUrl url);

    bool isOpen() const { return m_open; }
    int kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    bool dismissible() const { return m_kind != StopRecordingConfirmation; }
    /// The open dialog was started by something outside the App: Enter does not confirm it.
    bool fromOutside() const { return m_kind == InvitationConfirmation; }
    /// Whether the confirming button answers: for a prompt from outside only once it has held
    /// the keyboard for `outsidePromptDelay`, for every other dialog always.
    bool confirmEnabled() const { return !fromOutside() || m_armed; }
    /// A button's value; a confirmation before `confirmEnabled` is ignored.
    Q_INVOKABLE void answer(bool value);
    /// The view tells whether the open dialog holds the keyboard: shown, focused, in the active
    /// window. A prompt from outside that loses it waits the whole delay again once it is back.
    Q_INVOKABLE void setKeyboardHeld(bool held);
    /// A tap outside or the escape key; the stop-recording confirmation ignores it.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::optional<bool>> show(Kind kind, QString title, QString message);
    void settle(std::optional<bool> result);
    void disarm();
    /// Lets the first prompt waiting for its turn try to show, once the loop turns.
    void offerTurn();

    std::shared_ptr<RootViewLocalizations> m_rootView;
    Launcher m_launcher;
    std::shared_ptr<SharedOutcome<std::optional<bool>>> m_pending;
    /// The prompts from outside waiting for the open dialog to close; false ends their wait.
    std::deque<std::shared_ptr<SharedOutcome<bool>>> m_waiting;
    std::unique_ptr<OneShotTimer> m_armTimer;
    bool m_keyboardHeld = false;
    bool m_armed = false;
    bool m_open = false;
    int m_kind = ErrorMessage;
    QString m_title;
    QString m_message;
    ZavroLogger m_log{"UrlLaunchHelper"};
};

} // namespace zavro
