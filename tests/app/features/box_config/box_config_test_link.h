#pragma once

#include "app/features/box_config/box_admin_link.h"
#include "app/shared/notices/app_notice_center.h"
#include "core/async/timer_source.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "domain/features/box/box_use_cases.h"
#include "tests/app/app/app_fakes.h"
#include "tests/fakes/fake_box.h"
#include "tests/support/run_task.h"

#include <memory>
#include <optional>
#include <string>

namespace zavro::test {

/// Counts the admin disconnects the page asks for.
class CountingDisconnectAdmin final : public DisconnectAdminUseCase
{
public:
    int calls = 0;
    QCoro::Task<Result<void>> call() override
    {
        ++calls;
        co_return Result<void>{};
    }
};

/// The box administration pages over the fake box on 127.0.0.1: the real client, a virtual clock
/// for the pages' pauses (the HTTP client keeps real time), the notice centre and the box link's
/// expected-disconnect window.
struct BoxConfigTestLink
{
    BoxConfigTestLink() { box.emulateAdminApi({}); }

    BoxAdminLink link()
    {
        BoxAdminLink made;
        made.baseUrl = [this]() -> std::optional<std::string> {
            return connected ? std::optional(box.baseUrl()) : std::nullopt;
        };
        made.adminToken = [this]() -> QCoro::Task<std::optional<std::string>> {
            // A copy: QCoro moves from a member named in co_return.
            std::optional<std::string> copy = token;
            co_return copy;
        };
        made.api = api;
        made.notices = notices;
        made.expectedDisconnect = expected;
        made.disconnectAdmin = disconnect;
        made.timers = clock;
        return made;
    }
    std::vector<std::string> noticeTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &spec : notices->visible())
            texts.push_back(spec.message);
        for (const auto &id : notices->queuedIds())
            texts.push_back(id);
        return texts;
    }
    /// Moves the virtual clock by `step` each time a pause waits, until `done` holds.
    bool advanceUntil(const std::function<bool()> &done, std::chrono::milliseconds step,
                      int most = 100)
    {
        for (int i = 0; i < most && !done(); ++i) {
            if (!runUntil([&] { return done() || clock->activeTimers() > 0; },
                          std::chrono::seconds{5}))
                return false;
            if (done())
                break;
            clock->advance(step);
        }
        return done();
    }

    FakeBox box;
    bool connected = true;
    std::optional<std::string> token = std::string("box-admin-token");
    std::shared_ptr<RecorderLocalApiHttp> api = std::make_shared<RecorderLocalApiHttp>();
    std::shared_ptr<ManualTimerSource> clock = std::make_shared<ManualTimerSource>();
    std::shared_ptr<ManualTimerSource> noticeClock = std::make_shared<ManualTimerSource>();
    std::shared_ptr<AppNoticeCenter> notices = std::make_shared<AppNoticeCenter>(noticeClock);
    std::shared_ptr<FakeExpectedDisconnect> expected = std::make_shared<FakeExpectedDisconnect>();
    std::shared_ptr<CountingDisconnectAdmin> disconnect =
        std::make_shared<CountingDisconnectAdmin>();
};

} // namespace zavro::test
