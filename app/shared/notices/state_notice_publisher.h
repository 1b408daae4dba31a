#pragma once

#include "core/stream/stream.h"

#include <functional>
#include <memory>

namespace zavro {

class AppLocalizations;
class AppNoticeCenter;
class LanguageChangeWatch;

/// Runs a callback just after the next frame.
using AfterFrame = std::function<void(std::function<void()>)>;

/// What every state publisher shows its notice through.
struct NoticePublisherContext
{
    std::shared_ptr<AppNoticeCenter> centre;
    /// The catalogue of the moment; null while no root view exists, when nothing is published.
    std::function<const AppLocalizations *()> localizations;
    /// None: the callback is posted to the event loop, which paints the frame first.
    AfterFrame afterFrame;
};

/// Keeps one sticky notice in line with a lasting condition. Conditions arrive on a stream and
/// are only stored; the notice itself changes just after the next frame, so a burst of events
/// publishes once. A change of language forgets what was shown and publishes it afresh in the
/// new language. Disposing stops listening; a notice already up stays. Main thread only.
class StateNoticePublisher
{
public:
    virtual ~StateNoticePublisher();
    StateNoticePublisher(const StateNoticePublisher &) = delete;
    StateNoticePublisher &operator=(const StateNoticePublisher &) = delete;

    /// The texts may read differently now (the language changed): forget and publish again.
    void refreshTexts();
    void dispose();

protected:
    explicit StateNoticePublisher(NoticePublisherContext context);

    /// Called once by the subclass's constructor with the listening it holds.
    void hold(Subscription subscription);
    void schedulePublish();
    AppNoticeCenter &centre() const { return *m_context.centre; }
    /// A guard for callbacks left in the centre: false once this publisher is gone.
    std::weak_ptr<bool> aliveFlag() const { return m_alive; }

    /// What was shown is forgotten, so the next publish writes the notice anew.
    virtual void forgetPublished() = 0;
    virtual void publish(const AppLocalizations &l10n) = 0;

private:
    void runPublish();

    NoticePublisherContext m_context;
    Subscription m_subscription;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_scheduled = false;
    bool m_disposed = false;
};

} // namespace zavro
