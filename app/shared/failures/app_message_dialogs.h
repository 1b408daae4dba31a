#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class RootViewLocalizations;
template <typename T> class SharedOutcome;

/// The app's small standard dialogs, which the root view draws from this object's properties:
/// an error message, the deletion confirmation, the stop-recording confirmation and the question
/// whether to join a team one was invited to. One dialog
/// at a time: a new one ends the open one with none. Without a root view nothing is shown and
/// every dialog ends at once with none. Main thread only.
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
public:
    enum Kind {
        ErrorMessage,
        DeletionConfirmation,
        StopRecordingConfirmation,
        InvitationConfirmation
    };
    Q_ENUM(Kind)
    /// Opens an address in the system's handler; false when it could not.
    using Launcher = std::function<bool(const QUrl &)>;

    explicit AppMessageDialogs(std::shared_ptr<RootViewLocalizations> rootView,
                               Launcher launcher = {}, QObject *parent = nullptr);
    ~AppMessageDialogs() override;

    /// Ends with false for its button, none when dismissed.
    QCoro::Task<std::optional<bool>> showErrorMessage(std::string title, std::string message);
    /// True to delete, false to keep, none when dismissed by a tap outside.
    QCoro::Task<std::optional<bool>> confirmDeletion(std::string name);
    /// True only when the user confirmed; it cannot be dismissed by a tap outside.
    QCoro::Task<bool> confirmStopRecording();
    /// True only when the user chose to join; cancelled, dismissed or without a root view false.
    /// The texts are the caller's, shown as plain text (they carry names from the cloud).
    QCoro::Task<bool> confirmInvitation(std::string title, std::string message);
    /// Opens `url`; when that fails, says so in an error message and waits for it to close.
    QCoro::Task<> launchUrl(QUrl url);

    bool isOpen() const { return m_open; }
    int kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    bool dismissible() const { return m_kind != StopRecordingConfirmation; }
    /// A button's value.
    Q_INVOKABLE void answer(bool value);
    /// A tap outside or the escape key; the stop-recording confirmation ignores it.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::optional<bool>> show(Kind kind, QString title, QString message);
    void settle(std::optional<bool> result);

    std::shared_ptr<RootViewLocalizations> m_rootView;
    Launcher m_launcher;
    std::shared_ptr<SharedOutcome<std::optional<bool>>> m_pending;
    bool m_open = false;
    int m_kind = ErrorMessage;
    QString m_title;
    QString m_message;
    ZavroLogger m_log{"UrlLaunchHelper"};
};

} // namespace zavro
