/*
 * Builds a notice spec from its optional parts, choosing the display time by variant when none is
 * given.
 */
#include "app/shared/notices/app_notice_spec.h"

namespace zavro {

AppNoticeSpec AppNoticeSpec::transient(std::string id, std::string message,
                                       TransientNoticeOptions options)
{
    AppNoticeSpec spec;
    spec.id = std::move(id);
    spec.message = std::move(message);
    spec.title = std::move(options.title);
    spec.variant = options.variant;
    spec.icon = options.icon;
    spec.duration = options.duration;
    // Only an absent duration is filled in: Info gets 6000 ms, Error stays without one and so
    // remains until removed, and an explicit zero is kept as given.
    if (!spec.duration) {
        if (spec.variant == AppNoticeVariant::Success)
            spec.duration = successDuration;
        else if (spec.variant == AppNoticeVariant::Info)
            spec.duration = infoDuration;
    }
    spec.actionLabel = std::move(options.actionLabel);
    spec.onAction = std::move(options.onAction);
    spec.onClosed = std::move(options.onClosed);
    spec.actionKey = std::move(options.actionKey);
    spec.source = options.source;
    return spec;
}

} // namespace zavro
