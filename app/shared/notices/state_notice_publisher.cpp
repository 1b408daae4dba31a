/*
 * Coalesces stream events and language changes into one publish after the next frame. Both go
 * through schedulePublish, and runPublish calls the subclass only while a catalogue exists.
 */
#include "app/shared/notices/state_notice_publisher.h"

#include "app/shared/l10n/language_change_watch.h"

#include <QCoreApplication>
#include <QTimer>

namespace zavro {

StateNoticePublisher::StateNoticePublisher(NoticePublisherContext context)
    : m_context(std::move(context))
{
    if (!m_context.afterFrame) {
        m_context.afterFrame = [](std::function<void()> callback) {
            if (auto *application = QCoreApplication::instance())
                QTimer::singleShot(0, application, std::move(callback));
        };
    }
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] { refreshTexts(); });
}

StateNoticePublisher::~StateNoticePublisher()
{
    dispose();
}

void StateNoticePublisher::hold(Subscription subscription)
{
    m_subscription = std::move(subscription);
    // The first publish happens even before the stream says anything.
    schedulePublish();
}

void StateNoticePublisher::refreshTexts()
{
    if (m_disposed)
        return;
    // Must precede scheduling: a subclass that compares with what it last showed would otherwise
    // see no change and keep the old language.
    forgetPublished();
    schedulePublish();
}

void StateNoticePublisher::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    m_subscription.cancel();
    m_languageWatch.reset();
}

void StateNoticePublisher::schedulePublish()
{
    if (m_disposed || m_scheduled)
        return;
    m_scheduled = true;
    // The callback can outlive this object, so it checks the flag before touching any member.
    m_context.afterFrame([this, alive = std::weak_ptr(m_alive)] {
        if (const auto locked = alive.lock(); locked && *locked)
            runPublish();
    });
}

void StateNoticePublisher::runPublish()
{
    // Cleared before publishing, so a change arriving meanwhile can schedule again, as it can
    // after a run without a catalogue.
    m_scheduled = false;
    if (m_disposed)
        return;
    const AppLocalizations *l10n = m_context.localizations ? m_context.localizations() : nullptr;
    if (l10n)
        publish(*l10n);
}

} // namespace zavro
