/*
 * Plays media through libmpv, turning the engine's events into coroutine results and streams. The
 * engine wakes the pump from its own threads, the pump queues a drain on the main loop, and the
 * drain hands events to the player, which answers a waiting call or publishes a changed property.
 * Commands are matched to replies by a request number, opens by playlist entry. Disposal first
 * takes the handle away, then stops the wakeups, frees the render context and answers whoever
 * still waits, and last ends the engine on a worker thread.
 */
#include "video_player/facility/mpv_facility.h"

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "core/stream/stream.h"
#include "video_player/async/completer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>

#include <QCoro/QCoroFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace zavro {

using std::chrono::milliseconds;

namespace {

// Passed to mpv_observe_property and returned with each change. They may equal a request number
// from m_nextReply without harm, because the kind of event tells the two apart.
enum PropertyId : std::uint64_t {
    pauseId = 1,
    timePosId,
    durationId,
    speedId,
    volumeId,
    pausedForCacheId,
    eofReachedId,
    widthId,
    heightId,
    cacheTimeId,
};

milliseconds secondsToMs(double seconds)
{
    // NaN, infinity and negative times count as 0, since rounding a value that is not finite gives
    // no usable integer. 1.2346 s becomes 1235 ms.
    if (!std::isfinite(seconds) || seconds < 0)
        return milliseconds{0};
    return milliseconds{static_cast<std::int64_t>(std::llround(seconds * 1000.0))};
}

// Returns the failure instead of throwing it, because a Completer is failed with an exception
// pointer.
std::exception_ptr mpvError(const std::string &what, int code)
{
    return std::make_exception_ptr(
        FailureException(Failure::playbackOpen(what + ": " + mpv_error_string(code))));
}

/// The picture of one engine through the software render API. The render context is created
/// before the engine starts a video output and freed before the engine ends.
class MpvVideoOutput : public VideoOutput
{
public:
    void attach(mpv_handle *handle)
    {
        // libmpv reads the parameters up to the entry marked invalid, so that entry must stay
        // last.
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        std::lock_guard lock(m_mutex);
        // Without a context renderFrame returns false and close has nothing to free, so a failure
        // here costs the picture but not the player.
        if (mpv_render_context_create(&m_context, handle, params) < 0)
            m_context = nullptr;
        else
            mpv_render_context_set_update_callback(m_context, &MpvVideoOutput::onUpdate, this);
    }
    void close()
    {
        {
            // This lock is released before the render lock is taken, so that an update callback
            // running on an engine thread can finish while the context is being freed.
            std::lock_guard callbackLock(m_callbackMutex);
            m_onFrameReady = {};
        }
        std::lock_guard lock(m_mutex);
        m_open = false;
        if (m_context) {
            mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
            mpv_render_context_free(m_context);
            m_context = nullptr;
        }
        m_rect.close();
    }
    void setRect(std::optional<VideoSize> rect)
    {
        if (rect == m_current)
            return;
        // Stored before it is announced, so that a listener calling rect() already gets the new
        // size.
        m_current = rect;
        m_rect.add(rect);
    }

    std::optional<VideoSize> rect() const override { return m_current; }
    Stream<std::optional<VideoSize>> rectChanged() const override { return m_rect.stream(); }
    bool renderFrame(int width, int height, std::size_t stride, void *pixels) override
    {
        // Held for the whole render, so that close waits for it and cannot free the context in the
        // middle.
        std::lock_guard lock(m_mutex);
        if (!m_context || width <= 0 || height <= 0)
            return false;
        // libmpv expects this call after an update callback and before the render. Its flags are
        // not used: a picture is drawn on each request, whether or not the frame is new.
        mpv_render_context_update(m_context);
        int size[2] = {width, height};
        // Four bytes a pixel in the order blue, green, red, unused; the last byte must not be read
        // as alpha. The stride is in bytes, and pixels must hold stride times height of them.
        char format[] = "bgr0";
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, pixels},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        return mpv_render_context_render(m_context, params) >= 0;
    }
    void setFrameReadyCallback(std::function<void()> onFrameReady) override
    {
        std::lock_guard lock(m_callbackMutex);
        m_onFrameReady = std::move(onFrameReady);
    }
    bool isOpen() const override { return m_open; }

private:
    // Called on an engine thread, also while a render waits for it: it must not take the render
    // lock, only the callback's own.
    static void onUpdate(void *self)
    {
        auto *output = static_cast<MpvVideoOutput *>(self);
        std::function<void()> callback;
        {
            // Copied out so that it runs without the lock and may itself set another callback
            // without a deadlock.
            std::lock_guard lock(output->m_callbackMutex);
            callback = output->m_onFrameReady;
        }
        if (callback)
            callback();
    }

    // Guards m_context; m_callbackMutex guards m_onFrameReady alone. The two are not held
    // together.
    std::mutex m_mutex;
    std::mutex m_callbackMutex;
    mpv_render_context *m_context = nullptr;
    std::function<void()> m_onFrameReady;
    // Atomic because isOpen reads it without a lock.
    std::atomic<bool> m_open{true};
    std::optional<VideoSize> m_current;
    StreamController<std::optional<VideoSize>> m_rect;
};

class MpvPlayer;

/// Receives the engine's wakeups on the main loop. The wakeup callback runs on an engine thread
/// and only posts; clearing it (mpv takes its lock) guarantees no post races the pump's deletion.
class MpvEventPump : public QObject
{
public:
    explicit MpvEventPump(MpvPlayer &player) : m_player(player) {}
    static void wakeup(void *self);
    void drain();

private:
    MpvPlayer &m_player;
    // True while a drain is queued and has not begun, so that a burst of wakeups posts just one.
    std::atomic<bool> m_posted{false};
};

// One engine and the calls waiting on it. Requests and event handling belong on the main loop, so
// the pending containers have no lock. A null m_handle means disposed: most requests then throw,
// while setProperty does nothing and property answers none. Copies of a Completer share one state,
// so the copy kept in a container answers the one being awaited.
class MpvPlayer : public NativePlayer
{
public:
    explicit MpvPlayer(const MpvFacilityConfig &config)
        : m_handle(mpv_create()), m_output(std::make_shared<MpvVideoOutput>()), m_pump(*this),
          m_log("MpvFacility")
    {
        if (!m_handle)
            throw std::runtime_error("libmpv could not create a player");
        mpv_set_option_string(m_handle, "vo", config.videoOutput.c_str());
        if (!config.audioOutput.empty())
            mpv_set_option_string(m_handle, "ao", config.audioOutput.c_str());
        // Keeps the engine running with no file loaded, waiting for the first loadfile.
        mpv_set_option_string(m_handle, "idle", "yes");
        // The end of a playlist pauses on its last frame, so that a growing archive can be
        // reloaded and seeked further from where it stopped.
        mpv_set_option_string(m_handle, "keep-open", "yes");
        mpv_set_option_string(m_handle, "terminal", "no");
        mpv_set_option_string(m_handle, "input-default-bindings", "no");
        mpv_set_option_string(m_handle, "input-vo-keyboard", "no");
        mpv_set_option_string(m_handle, "ytdl", "no");
        // The App draws its own controls and messages over the picture: the engine runs none of
        // its Lua scripts (console, stats, auto profiles, user scripts) and shows no OSD. Those
        // scripts set up libass and fontconfig for their overlays, whose allocations outlive
        // the engine (LeakSanitizer reports them once a video has played).
        mpv_set_option_string(m_handle, "load-scripts", "no");
        // Results of setting options are not checked, so a name that the installed libmpv does not
        // know is passed over.
        mpv_set_option_string(m_handle, "load-stats-overlay", "no");
        mpv_set_option_string(m_handle, "load-osd-console", "no");
        mpv_set_option_string(m_handle, "load-auto-profiles", "no");
        mpv_set_option_string(m_handle, "osc", "no");
        mpv_set_option_string(m_handle, "osd-level", "0");
        mpv_set_option_string(m_handle, "osd-bar", "no");
        // Set last, so that an option from the configuration replaces one given above.
        for (const auto &[name, value] : config.options)
            mpv_set_option_string(m_handle, name.c_str(), value.c_str());
        if (mpv_initialize(m_handle) < 0) {
            // Throwing from a constructor skips the destructor, so the engine must be ended here.
            mpv_terminate_destroy(m_handle);
            throw std::runtime_error("libmpv could not start a player");
        }
        // The context has to exist before a file opens this video output. With another output
        // there is none, and renderFrame returns false.
        if (config.videoOutput == "libmpv")
            m_output->attach(m_handle);
        mpv_request_log_messages(m_handle, config.logLevel.c_str());
        // The format given here decides which type propertyChanged reads the value as, so the two
        // must be changed together. libmpv also reports each observed property once at the start,
        // which brings in the first values.
        mpv_observe_property(m_handle, pauseId, "pause", MPV_FORMAT_FLAG);
        mpv_observe_property(m_handle, timePosId, "time-pos", MPV_FORMAT_DOUBLE);
        mpv_observe_property(m_handle, durationId, "duration", MPV_FORMAT_DOUBLE);
        mpv_observe_property(m_handle, speedId, "speed", MPV_FORMAT_DOUBLE);
        mpv_observe_property(m_handle, volumeId, "volume", MPV_FORMAT_DOUBLE);
        mpv_observe_property(m_handle, pausedForCacheId, "paused-for-cache", MPV_FORMAT_FLAG);
        mpv_observe_property(m_handle, eofReachedId, "eof-reached", MPV_FORMAT_FLAG);
        mpv_observe_property(m_handle, widthId, "dwidth", MPV_FORMAT_INT64);
        mpv_observe_property(m_handle, heightId, "dheight", MPV_FORMAT_INT64);
        mpv_observe_property(m_handle, cacheTimeId, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
        // The engine keeps a plain pointer to m_pump, so this callback must be cleared before the
        // player is destroyed.
        mpv_set_wakeup_callback(m_handle, &MpvEventPump::wakeup, &m_pump);
    }

    // The flag falls first, so that a drain further up the stack, whose event led to this
    // deletion, stops at its next check. The output is shared and may outlive the player, so its
    // context is freed here and not left to its last owner. Unlike dispose, this waits for the
    // engine's threads on the calling thread.
    ~MpvPlayer() override
    {
        *m_alive = false;
        if (m_handle) {
            // Not disposed: end the engine here rather than leak it.
            mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
            m_output->close();
            mpv_terminate_destroy(m_handle);
        }
    }

    QCoro::Task<> open(EngineMediaSource media, bool play) override
    {
        requireHandle();
        // Headers and pause are set with blocking calls before the load is sent, so that the file
        // already opens with them.
        setHeaders(media.httpHeaders);
        setFlag("pause", !play);
        Completer<> opened;
        // The entry id is not known yet, so the open waits in line until a start event takes it
        // from the front. It completes when the file is loaded and fails if the entry ends before
        // that.
        m_pendingOpens.push_back(opened);
        const char *args[] = {"loadfile", media.url.c_str(), "replace", nullptr};
        // Request number 0 has no waiter: the numbers handed out begin at 1, so this reply is
        // ignored and the file events decide the outcome.
        const int status = mpv_command_async(m_handle, 0, args);
        if (status < 0) {
            // Nothing has run since the push, so the last element is still this open.
            m_pendingOpens.pop_back();
            opened.fail(mpvError("loadfile", status));
        }
        co_await opened;
    }
    QCoro::Task<> play() override { co_await setFlagAsync("pause", false); }
    QCoro::Task<> pause() override { co_await setFlagAsync("pause", true); }
    QCoro::Task<> seek(milliseconds position) override
    {
        requireHandle();
        // to_string writes six decimals with the C locale's decimal point, which is why the
        // facility's numeric locale matters here too: 1500 ms becomes 1.500000.
        const std::string seconds = std::to_string(double(position.count()) / 1000.0);
        // Exact decodes up to the position asked for instead of stopping at a keyframe near it.
        const char *args[] = {"seek", seconds.c_str(), "absolute+exact", nullptr};
        co_await command(args);
    }
    QCoro::Task<> setRate(double rate) override
    {
        // The engine refuses a speed of 0; the direction carries the sign.
        co_await setDoubleAsync("speed", std::max(rate, 0.01));
    }
    QCoro::Task<> setVolume(double volume) override { co_await setDoubleAsync("volume", volume); }
    QCoro::Task<> stop() override
    {
        requireHandle();
        const char *args[] = {"stop", nullptr};
        co_await command(args);
    }
    QCoro::Task<> dispose() override
    {
        if (!m_handle)
            co_return;
        // Taken away before anything else, so that a second dispose returns at once, new requests
        // are refused and a running drain stops.
        mpv_handle *handle = std::exchange(m_handle, nullptr);
        mpv_set_wakeup_callback(handle, nullptr, nullptr);
        m_output->close();
        // No reply will be drained after this, so callers still waiting must be answered here or
        // they would wait forever.
        failPending(Failure::cancelled("Native player disposed."));
        closeStreams();
        // Ending the engine joins its threads; that must never block the main loop.
        auto ended = QtConcurrent::run([handle] { mpv_terminate_destroy(handle); });
        co_await ended;
    }

    // These getters answer from the last values that events brought and do not ask the engine, so
    // a change just requested shows only after its event is drained.
    bool isPlaying() const override { return m_playing.value(); }
    milliseconds position() const override { return m_position.value(); }
    milliseconds duration() const override { return m_duration.value(); }
    double volume() const override { return m_volume; }
    double rate() const override { return m_rate.value(); }
    Stream<bool> playingStream() const override { return m_playing.stream(); }
    Stream<bool> completedStream() const override { return m_completed.stream(); }
    Stream<milliseconds> positionStream() const override { return m_position.stream(); }
    Stream<milliseconds> durationStream() const override { return m_duration.stream(); }
    Stream<double> rateStream() const override { return m_rate.stream(); }
    Stream<bool> bufferingStream() const override { return m_buffering.stream(); }
    Stream<MpvLogEntry> logStream() const override { return m_logs.stream(); }

    bool isNativeMpv() const override { return true; }
    void setProperty(const std::string &name, const std::string &value) override
    {
        if (!m_handle)
            return;
        // The engine copies the value before the call returns.
        const char *text = value.c_str();
        // Sent with number 0, so nobody learns of a refusal.
        mpv_set_property_async(m_handle, 0, name.c_str(), MPV_FORMAT_STRING, &text);
    }
    // The name is taken by value because the coroutine outlives the caller's statement. None
    // stands for a refused or failed request as well as for a disposed player.
    QCoro::Task<std::optional<std::string>> property(std::string name) override
    {
        if (!m_handle)
            co_return std::nullopt;
        const auto id = ++m_nextReply;
        Completer<std::optional<std::string>> answer;
        m_pendingProperties.emplace(id, answer);
        if (mpv_get_property_async(m_handle, id, name.c_str(), MPV_FORMAT_STRING) < 0) {
            m_pendingProperties.erase(id);
            co_return std::nullopt;
        }
        co_return co_await answer;
    }
    // Apart from a drain already queued, events are no longer handled after this, so waiting calls
    // stay open until dispose answers them.
    void severWakeupCallback() override
    {
        if (m_handle)
            mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    }
    std::shared_ptr<VideoOutput> videoOutput() override { return m_output; }

    void drainEvents()
    {
        // Handling an event resumes awaiters right here, and one of them may free this player:
        // the drain then stops without touching it again.
        const auto alive = m_alive;
        while (*alive && m_handle) {
            // A timeout of 0 returns at once. The event and its data are valid only until the next
            // call, so handlers copy what they keep. The handle is tested again each round, since
            // a resumed awaiter may have disposed the player.
            mpv_event *event = mpv_wait_event(m_handle, 0);
            if (event->event_id == MPV_EVENT_NONE)
                return;
            handle(*event);
        }
    }

private:
    void requireHandle() const
    {
        if (!m_handle)
            throw FailureException(Failure::cancelled("Native player disposed."));
    }

    // The argument list must end with a null pointer. libmpv copies the strings before the call
    // returns, so they may live in the caller's frame.
    QCoro::Task<> command(const char **args)
    {
        const auto id = ++m_nextReply;
        Completer<> reply;
        m_pendingReplies.emplace(id, reply);
        const int status = mpv_command_async(m_handle, id, args);
        if (status < 0) {
            // A request refused at once gets no reply event, so its entry would stay behind
            // forever.
            m_pendingReplies.erase(id);
            throw FailureException(
                Failure::unknown(std::string(args[0]) + ": " + mpv_error_string(status)));
        }
        co_await reply;
    }
    QCoro::Task<> setFlagAsync(const char *name, bool value)
    {
        requireHandle();
        // libmpv reads a flag through a pointer to int, so the bool cannot be passed itself.
        int flag = value ? 1 : 0;
        co_await setAsync(name, MPV_FORMAT_FLAG, &flag);
    }
    QCoro::Task<> setDoubleAsync(const char *name, double value)
    {
        requireHandle();
        co_await setAsync(name, MPV_FORMAT_DOUBLE, &value);
    }
    // data must point to the type that format names: an int for a flag, a double for a double. The
    // value is copied during the call.
    QCoro::Task<> setAsync(const char *name, mpv_format format, void *data)
    {
        const auto id = ++m_nextReply;
        Completer<> reply;
        m_pendingReplies.emplace(id, reply);
        const int status = mpv_set_property_async(m_handle, id, name, format, data);
        if (status < 0) {
            m_pendingReplies.erase(id);
            throw FailureException(
                Failure::unknown(std::string(name) + ": " + mpv_error_string(status)));
        }
        co_await reply;
    }
    void setFlag(const char *name, bool value)
    {
        int flag = value ? 1 : 0;
        mpv_set_property(m_handle, name, MPV_FORMAT_FLAG, &flag);
    }
    void setHeaders(const std::map<std::string, std::string> &headers)
    {
        // A list node, so that a comma inside a value is no separator.
        std::vector<std::string> lines;
        for (const auto &[name, value] : headers)
            lines.push_back(name + ": " + value);
        // Built only once lines is complete, because the nodes point into its strings and a
        // growing vector would move them.
        std::vector<mpv_node> items(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            items[i].format = MPV_FORMAT_STRING;
            items[i].u.string = lines[i].data();
        }
        mpv_node_list list{int(items.size()), items.data(), nullptr};
        mpv_node node;
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        // With no headers this sets an empty list, which clears those of the media before.
        mpv_set_property(m_handle, "http-header-fields", MPV_FORMAT_NODE, &node);
    }

    void handle(const mpv_event &event)
    {
        switch (event.event_id) {
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<const mpv_event_log_message *>(event.data);
            std::string text = message->text ? message->text : "";
            // Log lines arrive with a closing newline; one is taken off.
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            m_logs.add({message->prefix ? message->prefix : "",
                        message->level ? message->level : "", std::move(text)});
            break;
        }
        case MPV_EVENT_START_FILE: {
            const auto *start = static_cast<const mpv_event_start_file *>(event.data);
            // The new file is not loaded yet, so playing turns false until it is.
            m_fileLoaded = false;
            publishPlaying();
            // The oldest open still in line is tied to this entry, and from here on its outcome is
            // found by the entry's id.
            if (!m_pendingOpens.empty()) {
                m_openByEntry.emplace(start->playlist_entry_id, m_pendingOpens.front());
                m_pendingOpens.pop_front();
            }
            m_currentEntry = start->playlist_entry_id;
            break;
        }
        case MPV_EVENT_FILE_LOADED: {
            m_fileLoaded = true;
            m_completed.add(false);
            publishPlaying();
            if (const auto it = m_openByEntry.find(m_currentEntry); it != m_openByEntry.end()) {
                // Copied and erased before it completes, because completing resumes the awaiter,
                // which may start another open or free this player. Nothing after it touches the
                // player.
                auto opened = it->second;
                m_openByEntry.erase(it);
                opened.complete();
            }
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<const mpv_event_end_file *>(event.data);
            // The end of any other entry says nothing about the current file and leaves its
            // playing state alone.
            if (end->playlist_entry_id == m_currentEntry) {
                m_fileLoaded = false;
                publishPlaying();
            }
            // Loading removes an open from the map, so one still found here ended before its file
            // was loaded. An ordinary end of playback finds nothing.
            if (const auto it = m_openByEntry.find(end->playlist_entry_id);
                it != m_openByEntry.end()) {
                auto opened = it->second;
                m_openByEntry.erase(it);
                // Only this reason carries an error code; other early ends count as a cancelled
                // open.
                if (end->reason == MPV_END_FILE_REASON_ERROR)
                    opened.fail(mpvError("Failed to open the media", end->error));
                else
                    opened.fail(std::make_exception_ptr(FailureException(
                        Failure::cancelled("The open was replaced before it finished."))));
            }
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
        case MPV_EVENT_SET_PROPERTY_REPLY: {
            if (const auto it = m_pendingReplies.find(event.reply_userdata);
                it != m_pendingReplies.end()) {
                auto reply = it->second;
                m_pendingReplies.erase(it);
                if (event.error < 0)
                    reply.fail(std::make_exception_ptr(FailureException(Failure::unknown(
                        std::string("libmpv: ") + mpv_error_string(event.error)))));
                else
                    reply.complete();
            }
            break;
        }
        case MPV_EVENT_GET_PROPERTY_REPLY: {
            if (const auto it = m_pendingProperties.find(event.reply_userdata);
                it != m_pendingProperties.end()) {
                auto answer = it->second;
                m_pendingProperties.erase(it);
                const auto *property = static_cast<const mpv_event_property *>(event.data);
                // For a string, data points to a char pointer, hence the second step. The text
                // belongs to the event and is copied before the next one is fetched.
                if (event.error >= 0 && property && property->format == MPV_FORMAT_STRING &&
                    property->data)
                    answer.complete(std::string(*static_cast<char **>(property->data)));
                else
                    answer.complete(std::nullopt);
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE:
            propertyChanged(event.reply_userdata,
                            *static_cast<const mpv_event_property *>(event.data));
            break;
        default: break;
        }
    }

    void propertyChanged(std::uint64_t id, const mpv_event_property &property)
    {
        // A property that is unavailable, such as the duration with no file, comes without a
        // value. It then reads as false or 0 unless its case below tests has.
        const bool has = property.format != MPV_FORMAT_NONE && property.data;
        const auto flag = [&] { return has && *static_cast<int *>(property.data) != 0; };
        const auto real = [&] { return has ? *static_cast<double *>(property.data) : 0.0; };
        const auto integer = [&] { return has ? *static_cast<std::int64_t *>(property.data) : 0; };
        switch (id) {
        case pauseId:
            m_paused = flag();
            publishPlaying();
            break;
        case timePosId: publish(m_position, secondsToMs(real())); break;
        case durationId: publish(m_duration, secondsToMs(real())); break;
        case speedId:
            // Without a value the last known speed is kept, since 0 would be no real rate; volume
            // does the same.
            if (has)
                publish(m_rate, real());
            break;
        case volumeId:
            if (has)
                m_volume = real();
            break;
        case pausedForCacheId: publish(m_buffering, flag()); break;
        // Only reaching the end is passed on. The false that takes it back is sent when a file is
        // loaded.
        case eofReachedId:
            if (flag())
                m_completed.add(true);
            break;
        case widthId:
            m_width = integer();
            publishRect();
            break;
        case heightId:
            m_height = integer();
            publishRect();
            break;
        default: break;
        }
    }

    template <typename T> static void publish(BehaviorSubject<T> &subject, const T &value)
    {
        // Equal values are dropped after rounding, so two positions within the same millisecond
        // are announced once.
        if (!subject.hasValue() || subject.value() != value)
            subject.add(value);
    }
    // Waiting for the cache does not enter here: it has its own stream, and playing can stay true
    // meanwhile.
    void publishPlaying() { publish(m_playing, m_fileLoaded && !m_paused); }
    void publishRect()
    {
        // Width and height arrive in separate events, and there is a size only while both are
        // above 0.
        m_output->setRect(m_width > 0 && m_height > 0
                              ? std::optional(VideoSize{double(m_width), double(m_height)})
                              : std::nullopt);
    }

    void failPending(const Failure &failure)
    {
        const auto error = std::make_exception_ptr(FailureException(failure));
        // Each container is emptied before its waiters are answered, so that a resumed awaiter
        // cannot change the one being walked.
        for (auto &opened : std::exchange(m_pendingOpens, {}))
            opened.fail(error);
        for (auto &[id, opened] : std::exchange(m_openByEntry, {}))
            opened.fail(error);
        for (auto &[id, reply] : std::exchange(m_pendingReplies, {}))
            reply.fail(error);
        // Answered with none and not with an error, as property does for a player already
        // disposed.
        for (auto &[id, answer] : std::exchange(m_pendingProperties, {}))
            answer.complete(std::nullopt);
    }
    void closeStreams()
    {
        m_playing.close();
        m_completed.close();
        m_position.close();
        m_duration.close();
        m_rate.close();
        m_buffering.close();
        m_logs.close();
    }

    mpv_handle *m_handle;
    // Shared with a running drain, so that the flag can still be read after the player is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<MpvVideoOutput> m_output;
    MpvEventPump m_pump;
    ZavroLogger m_log;
    // Raised before use, so the first request is 1 and 0 stays free for requests without a waiter.
    std::uint64_t m_nextReply = 0;
    // Opens sent whose file has not started; on its start each moves to m_openByEntry, where it
    // stays until the file is loaded or ends.
    std::deque<Completer<>> m_pendingOpens;
    std::map<std::int64_t, Completer<>> m_openByEntry;
    std::map<std::uint64_t, Completer<>> m_pendingReplies;
    std::map<std::uint64_t, Completer<std::optional<std::string>>> m_pendingProperties;
    std::int64_t m_currentEntry = -1;
    bool m_fileLoaded = false;
    bool m_hasDuration = false;
    // Assumed until the engine reports its own state.
    bool m_paused = true;
    double m_volume = 100;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    BehaviorSubject<bool> m_playing{false};
    StreamController<bool> m_completed;
    BehaviorSubject<milliseconds> m_position{milliseconds{0}};
    BehaviorSubject<milliseconds> m_duration{milliseconds{0}};
    BehaviorSubject<double> m_rate{1.0};
    BehaviorSubject<bool> m_buffering{false};
    StreamController<MpvLogEntry> m_logs;
};

void MpvEventPump::wakeup(void *self)
{
    auto *pump = static_cast<MpvEventPump *>(self);
    // One queued drain at a time; the drain takes every event that is there.
    if (pump->m_posted.exchange(true))
        return;
    // With the pump as context object Qt runs the drain on the pump's thread, and drops it if the
    // pump is destroyed first.
    QMetaObject::invokeMethod(
        pump, [pump] { pump->drain(); }, Qt::QueuedConnection);
}

void MpvEventPump::drain()
{
    // Cleared before draining, so that an event arriving meanwhile posts a new drain. Cleared
    // afterwards, a wakeup between the last fetch and the clearing would be lost, and the pump
    // itself may be gone by then.
    m_posted = false;
    m_player.drainEvents();
}

} // namespace

// The setting holds for the whole process, so other C number formatting changes with it, and a
// later change elsewhere would reach players created after that.
MpvFacility::MpvFacility(MpvFacilityConfig config) : m_config(std::move(config))
{
    // libmpv refuses to create a player under any numeric locale but "C" (it parses and prints
    // its option values with the C library), and Qt takes the desktop's locale at start-up. Qt's
    // own number formatting goes through QLocale, which this does not touch.
    std::setlocale(LC_NUMERIC, "C");
}

// Each call starts an engine of its own with the same configuration, and throws std::runtime_error
// if libmpv cannot create or start it.
std::unique_ptr<NativePlayer> MpvFacility::createPlayer()
{
    return std::make_unique<MpvPlayer>(m_config);
}

} // namespace zavro
