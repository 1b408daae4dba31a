/*
 * Turns a tagged scene into a notice with one action that leads to the user's highlights.
 * setNavigator supplies the navigation, and until it and the localizations are there,
 * onSceneTagged logs and returns without queueing the event for later.
 */
#include "app/features/membership/highlight_push_notifier.h"

#include "app/routing/app_route.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_spec.h"
#include "app/shared/notices/root_view_localizations.h"

#include <QtGlobal>

namespace zavro {

namespace {

// QT_TRANSLATE_NOOP marks the text for extraction and leaves it untranslated; the lookup happens
// in onSceneTagged, in the language current then.
constexpr const char *watchText = QT_TRANSLATE_NOOP("HighlightNotices", "Watch");
constexpr const char *taggedText =
    QT_TRANSLATE_NOOP("HighlightNotices", "🎯 You have been tagged in a new highlight");

} // namespace

HighlightPushNotifier::HighlightPushNotifier(std::shared_ptr<RootViewLocalizations> rootView,
                                             std::shared_ptr<AppNoticeCenter> notices)
    : m_rootView(std::move(rootView)), m_notices(std::move(notices))
{}

void HighlightPushNotifier::setNavigator(std::function<void(std::string location)> go)
{
    m_go = std::move(go);
}

void HighlightPushNotifier::onSceneTagged(std::optional<std::string> rosterSlotId,
                                          std::optional<std::string> sceneId)
{
    const AppLocalizations *l10n = m_rootView ? m_rootView->current() : nullptr;
    if (!l10n || !m_go || !m_notices) {
        m_logger.debug("no live navigator yet — skipping in-app notice for " +
                       rosterSlotId.value_or("null"));
        return;
    }
    // Scene "s1" gives "scene-tagged-s1"; without a scene, roster slot "r7" gives
    // "scene-tagged-r7", and without either it is "scene-tagged-latest". Two events for one scene
    // thus share an id.
    const auto id = "scene-tagged-" + (sceneId ? *sceneId : rosterSlotId.value_or("latest"));
    TransientNoticeOptions options;
    options.variant = AppNoticeVariant::Info;
    options.icon = AppNoticeIcon::VideoCamera;
    options.duration = duration;
    options.actionLabel = l10n->translate("HighlightNotices", watchText).toStdString();
    options.actionKey = "membership.highlight_notice.watch_button";
    // The action holds its own copies of the navigator and the scene id, so it uses nothing of
    // this object when it runs.
    options.onAction = [go = m_go, sceneId] { go(MyHighlightsRoute{sceneId}.location()); };
    m_notices->upsert(AppNoticeSpec::transient(
        id, l10n->translate("HighlightNotices", taggedText).toStdString(), std::move(options)));
}

} // namespace zavro
