#pragma once

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/state_notice_publisher.h"
#include "core/async/timer_source.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// A notice centre, the catalogues of both languages and frames that end only when the test
/// says so, for the state publishers.
struct NoticePublisherFixture
{
    NoticePublisherFixture()
        : german(std::move(loadAppLocalizations("de")).value()),
          english(std::move(loadAppLocalizations("en")).value())
    {}

    NoticePublisherContext context()
    {
        return NoticePublisherContext{
            centre, [this] { return language; },
            [this](std::function<void()> callback) { pending.push_back(std::move(callback)); }};
    }

    /// Ends the current frame: what was scheduled for after it runs.
    void frame()
    {
        auto callbacks = std::exchange(pending, {});
        for (auto &callback : callbacks)
            callback();
    }

    /// The notice under `id` wherever it is in the centre, on screen or parked.
    std::optional<AppNoticeSpec> notice(const std::string &id) const
    {
        for (const auto &spec : centre->visible())
            if (spec.id == id)
                return spec;
        return std::nullopt;
    }

    std::unique_ptr<AppLocalizations> german;
    std::unique_ptr<AppLocalizations> english;
    const AppLocalizations *language = english.get();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<AppNoticeCenter> centre = std::make_shared<AppNoticeCenter>(timers);
    std::vector<std::function<void()>> pending;
};

} // namespace zavro::test
