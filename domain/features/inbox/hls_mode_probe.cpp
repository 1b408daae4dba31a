#include "domain/features/inbox/hls_mode_probe.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/format/hls_tags.h"
#include "core/format/text_lines.h"
#include "core/format/trim.h"

#include <charconv>
#include <set>

namespace zavro {

const char *hlsModeName(HlsMode mode)
{
    return mode == HlsMode::Live ? "live" : "vod";
}

const char *hlsProbeErrorName(HlsProbeError error)
{
    switch (error) {
    case HlsProbeError::NotFound: return "notFound";
    case HlsProbeError::Network: return "network";
    case HlsProbeError::Malformed: return "malformed";
    }
    return "network";
}

namespace {

// The playlist type a line declares at its start, upper case as the tag defines it.
bool declaresOnDemand(std::string_view body)
{
    for (const auto line : TextLines(body))
        if (line.starts_with(hlsPlaylistTypeTag) &&
            trimmedView(line.substr(hlsPlaylistTypeTag.size())) == "VOD")
            return true;
    return false;
}

bool isLive(const HlsProbeResult &result)
{
    const auto *ok = std::get_if<HlsProbeOk>(&result);
    return ok && ok->mode == HlsMode::Live;
}

} // namespace

HlsProbeResult HlsModeProbe::classify(const HlsFetchResult &fetched)
{
    if (std::holds_alternative<HlsFetchNotFound>(fetched))
        return HlsProbeFailure{HlsProbeError::NotFound};
    const auto *ok = std::get_if<HlsFetchOk>(&fetched);
    if (!ok)
        return HlsProbeFailure{HlsProbeError::Network};
    const std::string_view body = ok->body;
    if (body.find(hlsHeaderTag) == std::string_view::npos)
        return HlsProbeFailure{HlsProbeError::Malformed};
    if (body.find(hlsEndListTag) != std::string_view::npos || declaresOnDemand(body))
        return HlsProbeOk{HlsMode::Vod};
    // Without an end tag the playlist may still grow, also while its first segment is in the
    // window (media sequence 0): a recording that has just begun is watched until it ends rather
    // than played as a finished clip that stops after a few seconds.
    return HlsProbeOk{HlsMode::Live};
}

HlsModeProbe::HlsModeProbe(std::shared_ptr<HlsPlaylistFetcher> fetcher,
                           std::chrono::milliseconds pollInterval,
                           std::shared_ptr<TimerSource> timers)
    : m_fetcher(std::move(fetcher)), m_pollInterval(pollInterval),
      m_timers(timers ? std::move(timers) : qtTimerSource())
{}

QCoro::Task<HlsProbeResult> HlsModeProbe::probe(std::string url)
{
    const auto fetcher = m_fetcher;
    auto fetching = fetcher->fetch(std::move(url));
    const auto fetched = co_await std::move(fetching);
    co_return classify(fetched);
}

/// One watch: its stream, its poll timer and the probe under way. It lives while its stream has
/// a listener and has not closed; a coroutine that resumes after that only sees `done`.
struct HlsModeProbe::Watch : std::enable_shared_from_this<Watch>
{
    std::shared_ptr<HlsPlaylistFetcher> fetcher;
    std::string url;
    std::chrono::milliseconds interval{0};
    StreamController<HlsProbeResult> controller;
    std::unique_ptr<OneShotTimer> timer;
    TaskSet tasks;
    bool done = false;
    // Keeps the watch alive between its steps; released when it ends.
    std::shared_ptr<Watch> self;

    void finish()
    {
        done = true;
        if (timer)
            timer->stop();
        tasks.close();
        auto keep = std::move(self);
        controller.close();
    }

    static QCoro::Task<> step(std::shared_ptr<Watch> watch, bool first)
    {
        auto fetching = watch->fetcher->fetch(watch->url);
        const auto fetched = co_await std::move(fetching);
        if (watch->done)
            co_return;
        const auto result = classify(fetched);
        if (first) {
            watch->controller.add(result);
            if (watch->done)
                co_return;
            if (!isLive(result)) {
                watch->finish();
                co_return;
            }
        } else if (const auto *ok = std::get_if<HlsProbeOk>(&result);
                   ok && ok->mode == HlsMode::Vod) {
            watch->controller.add(result);
            if (!watch->done)
                watch->finish();
            co_return;
        }
        watch->timer->start(watch->interval);
    }
};

Stream<HlsProbeResult> HlsModeProbe::watch(std::string url)
{
    auto watch = std::make_shared<Watch>();
    watch->fetcher = m_fetcher;
    watch->url = std::move(url);
    watch->interval = m_pollInterval;
    watch->self = watch;
    std::weak_ptr<Watch> weak = watch;
    watch->timer = m_timers->createTimer([weak] {
        if (auto w = weak.lock(); w && !w->done)
            w->tasks.start(Watch::step(w, false));
    });
    watch->controller.setOnListen([weak] {
        if (auto w = weak.lock(); w && !w->done)
            w->tasks.start(Watch::step(w, true));
    });
    watch->controller.setOnCancel([weak] {
        if (auto w = weak.lock(); w && !w->done)
            w->finish();
    });
    return watch->controller.stream();
}

} // namespace zavro
