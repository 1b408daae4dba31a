/*
 * Combines the session document, its children, tags, online state, access token and a few revision
 * counters into Session values ready for playback. Each listen collects the latest inputs and
 * evaluates once they are complete: materialize the session, request missing cloud URLs, then
 * adapt scenes, tags and videos. The watches share one Core, which holds the URLs, timers and
 * request bookkeeping. Finished requests and fired timers never emit by themselves; they change
 * that state and raise a generation counter, itself an input, so the watches evaluate again.
 * Evaluation has to be followed by emission and then settle, in that order.
 */
#include "domain/features/sessions/use_cases/watch_session_use_case.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/account/video_thumbnail_resolver.h"
#include "domain/features/downloads/jittered_backoff.h"
#include "domain/features/media/media_cache_repository.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/sessions/playback/session_playback_resolver.h"
#include "domain/features/sync/missing_document_reporter.h"
#include "domain/models/session/video_continuity.h"
#include "domain/models/value_text.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream_combinators.h"

#include <QRandomGenerator>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <set>

namespace zavro {

namespace {

using Clock = std::chrono::system_clock;

// Opaque, since the top byte is alpha. Both unreadable colours and tags without a known category
// end up with it.
constexpr std::uint32_t fallbackGrey = 0xFF9E9E9E;
constexpr MediaSize defaultFrameSize{1920, 1080};

// Other states may already have a partial cloud copy; resolvePending requests their URL too but
// does not hold the session back for it.
bool isCompleteInCloud(VideoStorageState state)
{
    return state == VideoStorageState::Cloud || state == VideoStorageState::Both;
}

/// A box URL from a peer's document: only http(s) with a host may reach the player.
std::optional<QUrl> validRecorderUrl(const std::optional<std::string> &text)
{
    // Absent and rejected texts both give nullopt, so a caller that wants to warn has to look at
    // the original field as well.
    if (!text)
        return std::nullopt;
    const QUrl url(QString::fromStdString(*text));
    // Requiring a host turns away texts that parse but lead nowhere, such as "http:/path".
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return url;
}

// Looser than validRecorderUrl, because any scheme passes. A relative text like "video.m3u8" has
// none, and completeRequest then counts the answer as a failure.
bool parsesWithScheme(const std::string &text)
{
    const QUrl url(QString::fromStdString(text));
    return url.isValid() && !url.scheme().isEmpty();
}

Failure failureOf(const std::exception_ptr &error)
{
    // Rethrowing is the way to get at the type inside an exception_ptr. The pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return Failure::unknown(e.what());
    } catch (...) {
        return Failure::unknown("unknown error");
    }
}

TagCategory fallbackCategory()
{
    return TagCategory{"uncategorized", "Uncategorized", fallbackGrey, true, std::nullopt};
}

/// The latest value of each input of one watch.
struct WatchInputs
{
    // The outer optional says whether the input has arrived, the inner one whether the document
    // exists. An arrived but empty value leads to "Session not found"; an outer empty one only
    // means waiting.
    std::optional<std::optional<CrdtDocument>> document;
    std::optional<std::vector<CrdtDocument>> children;
    std::optional<std::vector<SceneTagCategory>> categories;
    std::optional<std::vector<SceneTagDefinition>> definitions;
    std::optional<OnlineState> online;
    // Nested for the same reason: signed out is a value that has arrived, and the watch can be
    // complete with it.
    std::optional<std::optional<std::string>> token;
    // This counter and the two below matter by changing: evaluation reads only their presence, and
    // a new value simply triggers another run.
    std::optional<std::int64_t> generation;
    std::optional<std::int64_t> thumbnailGeneration;
    std::optional<std::int64_t> cacheRevision;

    bool complete() const
    {
        return document && children && categories && definitions && online && token && generation &&
               thumbnailGeneration && cacheRevision;
    }
};

} // namespace

// Strips one "#", checks the digits, then reads them as a number. "#FF8000" gives 0xFFFF8000,
// "80FF8000" gives 0x80FF8000, and an empty text, a lone "#" or "##FF" gives the grey.
std::uint32_t parseTagColor(const std::string &colorHex)
{
    std::string digits = colorHex;
    if (!digits.empty() && digits.front() == '#')
        digits.erase(0, 1);
    // Only hexadecimal digits: the number parser would also take a "0x" prefix or blanks.
    const bool hex = !digits.empty() && digits.size() <= 16 &&
                     std::all_of(digits.begin(), digits.end(),
                                 [](unsigned char c) { return std::isxdigit(c) != 0; });
    bool ok = false;
    const qulonglong parsed = hex ? QString::fromStdString(digits).toULongLong(&ok, 16) : 0;
    if (!ok)
        return fallbackGrey;
    if (digits.size() == 6)
        return 0xFF000000u | static_cast<std::uint32_t>(parsed & 0xFFFFFFu);
    return static_cast<std::uint32_t>(parsed & 0xFFFFFFFFu);
}

// State shared by the watches. It must be owned by a shared_ptr, because requests and timers take
// weak_from_this and check on return whether it still exists.
struct WatchSessionUseCase::Core : std::enable_shared_from_this<WatchSessionUseCase::Core>
{
    Core(WatchSessionInputs in, WatchSessionServices services)
        : inputs(std::move(in)), services(std::move(services)), generation(0)
    {
        // The parameter hides the member of the same name and has already been moved from, so the
        // defaults must go through this->.
        if (!this->services.timers)
            this->services.timers = qtTimerSource();
        if (!this->services.clock)
            this->services.clock = [] { return Clock::now(); };
        if (!this->services.random)
            this->services.random = QRandomGenerator::global();
        // Points into this object, so the rest of the code can report without a null check. The
        // pointer holds as long as Core is neither copied nor moved.
        if (!this->services.missingDocuments)
            this->services.missingDocuments = &noopReporter;
    }

    WatchSessionInputs inputs;
    WatchSessionServices services;
    NoopMissingDocumentReporter noopReporter;
    CrdtMaterializer materializer;
    ZavroLogger log{"WatchSessionUseCase"};
    TaskSet tasks;

    // Tag ids already warned about. Evaluations repeat often, and without this set each one would
    // log the same tag again.
    std::set<std::string> warnedPlaceholderTags;
    std::set<std::string> warnedInvalidUrls;
    // Latest decision per media id, overwritten by whichever watch evaluated last. Nothing removes
    // entries.
    std::map<std::string, SessionPlaybackResolution> lastResolutions;
    BehaviorSubject<std::int64_t> generation;
    // Media id to signed URL. An entry goes when its refresh timer fires or the token changes.
    std::map<std::string, std::string> cloudUrls;
    // Media ids with a request running. This limits each id to one request, however many watches
    // ask for it.
    std::set<std::string> inFlight;
    // Failures in a row per media id, which drive the length of the back-off.
    std::map<std::string, int> attempts;
    // An entry means the id is waiting out its back-off, and ensureCloudUrl starts nothing for it
    // meanwhile.
    std::map<std::string, std::unique_ptr<OneShotTimer>> retryTimers;
    std::map<std::string, std::unique_ptr<OneShotTimer>> refreshTimers;
    // Ids whose request failed while the box could serve them and the cloud copy was incomplete.
    // They get no retry timer and wait for a change of circumstances or a restart.
    std::set<std::string> parked;
    // Storage state at the last request attempt, kept to notice a change that makes an earlier
    // failure out of date.
    std::map<std::string, VideoStorageState> lastStorageStates;
    // Token the shared URLs belong to. Answers and timers started under another token are
    // recognised by comparing with it.
    std::optional<std::string> lastToken;

    // A request can answer while an evaluation is still running (a cached answer completes at
    // once); the generation then grows after that evaluation, so no watch emits out of order.
    int evaluating = 0;
    // A flag and not a count: several answers during one evaluation lead to a single bump. With
    // the generation at 4 and two cached answers, settle moves it to 5.
    bool generationDue = false;

    // An empty token counts as signed out here.
    bool canRequest(const std::optional<std::string> &token) const
    {
        return services.serverRepo && token && !token->empty();
    }

    void bumpGeneration()
    {
        // Raising the counter now would re-enter the watches before the running evaluation has
        // emitted, so the wish is only noted for settle.
        if (evaluating > 0) {
            generationDue = true;
            return;
        }
        generation.add(generation.value() + 1);
    }

    // Forgets earlier failures so that the next evaluation may ask at once. URLs already held and
    // their refresh timers stay, and so does inFlight, which keeps a running request from being
    // doubled.
    void restart()
    {
        retryTimers.clear();
        attempts.clear();
        parked.clear();
    }

    // Drops what was obtained or scheduled under the previous token. It leaves inFlight alone: a
    // request still running with the old token finds the mismatch in completeRequest, discards its
    // answer and triggers an evaluation that asks again.
    void observeToken(const std::optional<std::string> &token)
    {
        if (token == lastToken)
            return;
        lastToken = token;
        cloudUrls.clear();
        attempts.clear();
        retryTimers.clear();
        refreshTimers.clear();
        parked.clear();
        lastStorageStates.clear();
    }

    // True only if the connected box is the one that recorded the video and the address is usable.
    // Another connected box does not count.
    bool boxServes(const VideoV2 &video, const OnlineState &online) const
    {
        return online.connectedRecorder && video.localUrl && video.recorderNodeId &&
               *video.recorderNodeId == online.connectedRecorder->nodeId &&
               validRecorderUrl(video.localUrl).has_value();
    }

    /// Whether a video cannot be played until its cloud URL arrives; ensures every missing URL.
    bool resolvePending(const std::vector<VideoV2> &videos, const std::optional<std::string> &token,
                        const OnlineState &online)
    {
        // Without a repository or token no URL can arrive, so waiting would hold the session back
        // for good. It is emitted with whatever other sources exist.
        if (!canRequest(token))
            return false;
        bool pending = false;
        // The loop goes on after the first pending video, so that the missing URLs are requested
        // together and not one evaluation at a time.
        for (const auto &video : videos) {
            if (video.storageState == VideoStorageState::Purged || cloudUrls.contains(video.id))
                continue;
            const bool served = boxServes(video, online);
            // A complete cloud copy is awaited only when nothing else can play the video: a
            // downloaded session must open offline, and the box serves its own recordings.
            if (isCompleteInCloud(video.storageState) && !online.isOffline() && !served &&
                !services.mediaServer->hasLocalSnapshot(video.id, streamFormat))
                pending = true;
            // A cached answer may fill cloudUrls within this call while pending stays true. This
            // evaluation then emits nothing, and the bump it left behind makes settle run the next
            // one, which finds the URL.
            ensureCloudUrl(video.id, *token, video.storageState, served);
        }
        return pending;
    }

    // Starts a request unless the id already has a URL, a running request, a retry timer or is
    // parked. Calling it repeatedly is therefore cheap, and evaluations do so freely.
    void ensureCloudUrl(const std::string &mediaId, const std::string &token,
                        VideoStorageState state, bool boxServesIt)
    {
        if (!services.serverRepo || token.empty())
            return;
        // A new storage state, say from Uploading to Cloud, can turn an earlier failure into a
        // success, so the wait and the failure count are dropped and the request goes out now.
        if (const auto it = lastStorageStates.find(mediaId);
            it != lastStorageStates.end() && it->second != state) {
            retryTimers.erase(mediaId);
            attempts.erase(mediaId);
            parked.erase(mediaId);
        }
        lastStorageStates[mediaId] = state;
        // With the box playing the video and the upload unfinished, a cloud URL is only a bonus,
        // and a failure is not worth endless retries.
        const bool parkable = boxServesIt && !isCompleteInCloud(state);
        // Once the box is gone or the cloud copy is complete the URL matters again, so the id
        // becomes eligible for a request.
        if (!parkable)
            parked.erase(mediaId);
        if (parked.contains(mediaId) || cloudUrls.contains(mediaId) || inFlight.contains(mediaId) ||
            retryTimers.contains(mediaId))
            return;
        // Must precede the start: the coroutine begins running when called, and a cached answer
        // can reach completeRequest before start returns. Inserted afterwards, the id would stay
        // in the set and block later requests.
        inFlight.insert(mediaId);
        tasks.start(request(weak_from_this(), services.serverRepo, mediaId, token, parkable));
    }

    // Static with by-value parameters, so the coroutine frame owns what it needs across the
    // suspension. The weak pointer keeps a slow request from prolonging the life of Core.
    static QCoro::Task<> request(std::weak_ptr<Core> weak, ServerRepo *repo, std::string mediaId,
                                 std::string token, bool parkable)
    {
        // Stays empty if the call throws, which completeRequest treats like an error answer.
        std::optional<Result<std::string>> answer;
        try {
            // The call stands apart from the co_await: GCC 12 destroys temporary arguments of a
            // call inside a co_await expression twice.
            auto pending = repo->getVideoPlaybackUrl(mediaId);
            answer.emplace(co_await std::move(pending));
        } catch (const std::exception &e) {
            if (const auto core = weak.lock())
                core->log.warning("cloud playback URL request failed for " + mediaId + "; retrying",
                                  ErrorInfo(e));
        } catch (...) {
            if (const auto core = weak.lock())
                core->log.warning("cloud playback URL request failed for " + mediaId + "; retrying",
                                  ErrorInfo::of(std::current_exception()));
        }
        // Locked again only after the wait, since the use case may have been destroyed in the
        // meantime.
        const auto core = weak.lock();
        if (!core)
            co_return;
        core->completeRequest(mediaId, token, parkable, answer);
    }

    // Ends a request in one of four ways: URL stored, new token to be used, id parked, or retry
    // scheduled. The parkable flag is the judgement made when the request started.
    void completeRequest(const std::string &mediaId, const std::string &token, bool parkable,
                         const std::optional<Result<std::string>> &answer)
    {
        // An answer obtained under an old token is refused even if it is well formed, since
        // observeToken has already cleared that token's URLs.
        const bool succeeded =
            answer && answer->ok() && parsesWithScheme(answer->value()) && lastToken == token;
        if (succeeded) {
            // Stored before the bump, because the evaluation that follows looks the URL up here.
            cloudUrls[mediaId] = answer->value();
            attempts.erase(mediaId);
            retryTimers.erase(mediaId);
            startRefreshTimer(mediaId);
            inFlight.erase(mediaId);
            bumpGeneration();
            return;
        }
        // Has to come before the bump below; with the id still listed, ensureCloudUrl would skip
        // the new request.
        inFlight.erase(mediaId);
        if (lastToken != token)
            bumpGeneration(); // the next evaluation asks again with the new token
        else if (parkable)
            parked.insert(mediaId);
        else
            scheduleRetry(mediaId, token);
    }

    // Drops the URL after 13800 seconds, which is 3 hours 50 minutes. The renewal itself is left
    // to the next evaluation, so with no watch listening nothing is fetched.
    void startRefreshTimer(const std::string &mediaId)
    {
        // Core owns the timer, so a strong pointer in its callback would form a cycle and keep
        // both alive.
        std::weak_ptr<Core> weak = weak_from_this();
        auto timer = services.timers->createTimer([weak, mediaId] {
            const auto core = weak.lock();
            if (!core)
                return;
            core->cloudUrls.erase(mediaId);
            core->refreshTimers.erase(mediaId);
            core->bumpGeneration();
        });
        timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(cloudUrlLifetime));
        refreshTimers[mediaId] = std::move(timer);
    }

    // The timer does not send the request. It bumps the generation, and the evaluation then asks
    // with the current storage state and online state.
    void scheduleRetry(const std::string &mediaId, const std::string &token)
    {
        if (cloudUrls.contains(mediaId) || retryTimers.contains(mediaId) || lastToken != token)
            return;
        // A missing entry starts at 0, so the first failure passes attempt 1, the second 2, until
        // a success, token change, storage change or restart clears the count.
        const int attempt = ++attempts[mediaId];
        const auto delay = jitteredBackoff(retryBase, retryCap, *services.random, attempt);
        std::weak_ptr<Core> weak = weak_from_this();
        auto timer = services.timers->createTimer([weak, mediaId, token] {
            const auto core = weak.lock();
            if (!core)
                return;
            // Removed before the bump, because ensureCloudUrl takes a listed timer as a reason to
            // do nothing.
            core->retryTimers.erase(mediaId);
            // The token may have changed or a URL may have arrived since the timer started; then
            // there is nothing left to retry.
            if (core->lastToken == token && !core->cloudUrls.contains(mediaId))
                core->bumpGeneration();
        });
        // Timers count whole milliseconds; rounding up keeps every wait inside its bounds' floor.
        timer->start(std::chrono::ceil<std::chrono::milliseconds>(delay));
        retryTimers[mediaId] = std::move(timer);
    }

    // Wraps evaluateOnce so that bumps are held back while it runs. The count must fall on the
    // exception path too, or generation bumps would be deferred forever.
    std::optional<Result<Session>> evaluate(const WatchSessionRequest &request,
                                            const WatchInputs &in)
    {
        ++evaluating;
        std::optional<Result<Session>> result;
        try {
            result = evaluateOnce(request, in);
        } catch (...) {
            --evaluating;
            throw;
        }
        --evaluating;
        return result;
    }

    /// Runs the generation bump that answers during an evaluation asked for.
    void settle()
    {
        // The flag is cleared before bumping, since the bump can lead straight into another
        // evaluation and another settle.
        if (evaluating == 0 && std::exchange(generationDue, false))
            bumpGeneration();
    }

    // Gives nullopt when the session should be held back, as opposed to a failure, which is a
    // value the listener receives.
    std::optional<Result<Session>> evaluateOnce(const WatchSessionRequest &request,
                                                const WatchInputs &in)
    {
        const auto &token = *in.token;
        // Comes first, so that URLs of an earlier token are gone before the videos are checked for
        // missing ones.
        observeToken(token);
        if (!*in.document)
            return Result<Session>(Failure::network("Session not found"));
        auto materialized =
            materializer.materializeSessionWithChildren(**in.document, *in.children);
        if (!materialized.ok())
            return Result<Session>(materialized.failure());
        const SessionV2 &session = materialized.value();
        if (resolvePending(session.videos, token, *in.online))
            return std::nullopt;
        return Result<Session>(adaptSession(session, request.entityId, *in.categories,
                                            *in.definitions, *in.online, token));
    }

    // A definition without a category id and one whose category is unknown are treated alike: both
    // get the fallback category.
    Tag tagOf(const SceneTagDefinition &definition,
              const std::map<std::string, TagCategory> &categories) const
    {
        Tag tag;
        tag.uuid = definition.id;
        tag.name = definition.label;
        const auto it =
            definition.categoryId ? categories.find(*definition.categoryId) : categories.end();
        tag.category = it != categories.end() ? it->second : fallbackCategory();
        return tag;
    }

    // Builds the outgoing session from the materialized one. It is more than a conversion:
    // adapting the videos also records playback decisions and may start requests, and adapting
    // scenes may report missing tags.
    Session adaptSession(const SessionV2 &session, const std::string &entityId,
                         const std::vector<SceneTagCategory> &rawCategories,
                         const std::vector<SceneTagDefinition> &definitions,
                         const OnlineState &online, const std::optional<std::string> &token)
    {
        std::map<std::string, TagCategory> categories;
        // With a repeated id the later category wins, and the private ones come after the team's.
        for (const auto &category : rawCategories)
            categories[category.id] = TagCategory{
                category.id, category.label, parseTagColor(category.color), true, std::nullopt};
        std::vector<Tag> availableTags;
        std::map<std::string, Tag> lookup;
        std::set<std::string> hiddenInSceneList;
        for (const auto &definition : definitions) {
            // The tag is copied into the available list before it is moved into the lookup, and
            // this order must stay.
            Tag tag = tagOf(definition, categories);
            if (!definition.deleted)
                availableTags.push_back(tag);
            // Deleted definitions stay in the lookup, so a scene keeps the label of its tag.
            lookup[tag.uuid] = std::move(tag);
            // Reads the id from the definition, because the tag has been moved from by now.
            if (!definition.showsInSceneList)
                hiddenInSceneList.insert(definition.id);
        }

        const auto continuity = VideoContinuity::fromVideos(session.videos);
        std::vector<SessionEvent> events;
        for (const auto &scene : session.scenes)
            events.emplace_back(adaptScene(scene, continuity, lookup, entityId));
        for (const auto &action : session.sessionActions)
            events.emplace_back(action);
        // Stability decides ties: scenes were added first, so a scene and an action with the same
        // start keep the scene in front.
        std::stable_sort(events.begin(), events.end(),
                         [](const SessionEvent &a, const SessionEvent &b) {
                             return sessionEventStart(a) < sessionEventStart(b);
                         });

        Session out;
        out.name = session.title;
        out.sessionId = session.id;
        out.startTime = session.scheduledStart;
        out.expectedDurationMinutes = session.expectedDurationMinutes;
        out.isArchived = session.isArchived;
        out.availableTags = std::move(availableTags);
        // Keeps the order of the session's videos.
        for (const auto &video : session.videos)
            out.media.push_back(adaptVideo(video, session.id, online, token));
        out.events = std::move(events);
        out.hiddenSceneListTagIds = std::move(hiddenInSceneList);
        return out;
    }

    // Turns tag ids into full tags. An unknown id is not dropped but shown as a placeholder
    // carrying the id as its name, until the definition arrives and a new evaluation replaces it.
    Scene adaptScene(const SceneV2 &scene, const VideoContinuity &continuity,
                     const std::map<std::string, Tag> &lookup, const std::string &entityId)
    {
        Scene out;
        out.uuid = scene.id;
        out.startTime = continuity.clampTimestamp(scene.timestamp);
        out.duration = scene.duration.value_or(std::chrono::milliseconds{0});
        for (const auto &tagId : scene.tagIds) {
            if (const auto it = lookup.find(tagId); it != lookup.end()) {
                out.tags.push_back(it->second);
                continue;
            }
            // The insert succeeds only for an id not seen before, which limits the warning to once
            // per tag. The report below is still made on each evaluation.
            if (warnedPlaceholderTags.insert(tagId).second)
                log.warning("scene tag " + tagId + " has no local definition in entity " +
                            entityId +
                            " — rendering the raw id; requesting the document from peers");
            services.missingDocuments->reportMissingDocument(tagId);
            out.tags.push_back(Tag{tagId, tagId, fallbackCategory(), std::nullopt});
        }
        out.ownerId = scene.ownerId;
        out.visibility = scene.visibility;
        out.rosterSlotIds = {scene.rosterSlotIds.begin(), scene.rosterSlotIds.end()};
        out.name = scene.title;
        out.favorite = scene.favorite;
        return out;
    }

    // Gathers the possible sources of one video, lets resolveSessionPlayback choose, and fills the
    // media from the choice and the document.
    Media adaptVideo(const VideoV2 &video, const std::string &sessionId, const OnlineState &online,
                     const std::optional<std::string> &token)
    {
        const bool isRecording = video.storageState == VideoStorageState::Recording;
        std::optional<std::string> recorderUrl;
        if (const auto valid = validRecorderUrl(video.localUrl)) {
            // Warning is needed only for a text that is present but rejected; an absent address is
            // normal.
            recorderUrl = valid->toString(QUrl::FullyEncoded).toStdString();
        } else if (video.localUrl && warnedInvalidUrls.insert(video.id).second) {
            log.warning("Ignoring invalid recorder playback URL for media " + video.id);
        }

        // Starts nothing for an id that resolvePending has just put in flight, parked or left
        // waiting.
        if (!cloudUrls.contains(video.id) && video.storageState != VideoStorageState::Purged &&
            token)
            ensureCloudUrl(video.id, *token, video.storageState, boxServes(video, online));

        const auto &box = online.connectedRecorder;
        const bool recorderReachable =
            video.recorderNodeId && box && *video.recorderNodeId == box->nodeId;
        // The stored address is moved onto the base URL of the box as it is connected now. An
        // unreachable recorder keeps the address from the document.
        if (recorderReachable && recorderUrl)
            recorderUrl = rebaseRecorderUrl(*recorderUrl, box->baseUrl);

        const auto cloudIt = cloudUrls.find(video.id);
        const std::optional<std::string> cloudUrl =
            cloudIt != cloudUrls.end() ? std::optional(cloudIt->second) : std::nullopt;
        // Read once, so the recording age and the decision time refer to the same moment.
        const auto now = services.clock();
        SessionPlaybackInputs inputs;
        inputs.sessionId = sessionId;
        inputs.mediaId = video.id;
        inputs.isRecording = isRecording;
        inputs.recorderReachable = recorderReachable;
        inputs.hasLocalSnapshot = services.mediaServer->hasLocalSnapshot(video.id, streamFormat);
        inputs.recorderHlsUrl = recorderUrl;
        inputs.cloudUrl = cloudUrl;
        inputs.offline = online.isOffline();
        // Also true for a video without a recorder id while some box is connected.
        inputs.otherRecorderConnected = box.has_value() && !recorderReachable;
        inputs.recordingAge =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - video.startedAt);
        inputs.decidedAtMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        const auto resolution = resolveSessionPlayback(inputs);
        // Kept for lastResolutionFor, which answers without a new evaluation.
        lastResolutions[video.id] = resolution;

        log.info("playback resolved sessionId=" + sessionId + " mediaId=" + video.id +
                 " storageState=" + videoStorageStateWire(video.storageState) +
                 " isRecording=" + (isRecording ? "true" : "false") +
                 " recorderReachable=" + (recorderReachable ? "true" : "false") +
                 " connectedRecorderNodeId=" + (box ? box->nodeId : std::string{"null"}) +
                 " ownerRecorderNodeId=" + valueText(video.recorderNodeId) + " hasLocalSnapshot=" +
                 (resolution.hasLocalSnapshot ? "true" : "false") + " modelDurationMs=" +
                 (video.duration ? std::to_string(video.duration->count()) : "null") +
                 " selectedMode=" + sessionPlaybackModeName(resolution.mode) + " selectedSource=" +
                 urlHostText(resolution.selectedUrl) + " resolutionReason=" + resolution.reason);

        Media media;
        media.format = formatOf(video.id, resolution, recorderReachable);
        media.uuid = video.id;
        media.name = video.cameraName.value_or(std::string{fallbackMediaName});
        media.startTime = video.startedAt;
        // Both dimensions must be present. A width of 1280 without a height gives 1920 by 1080,
        // not a mixture of the two.
        media.size = video.width && video.height ? MediaSize{static_cast<double>(*video.width),
                                                             static_cast<double>(*video.height)}
                                                 : defaultFrameSize;
        // Follows the chosen mode and not the storage state, so a video still being recorded is
        // not live when another mode was selected.
        media.isLive = resolution.mode == SessionPlaybackMode::Live;
        media.isStatic = !media.isLive;
        media.latency = std::chrono::milliseconds{0};
        media.isRecording = isRecording;
        // A URL exists although the upload is unfinished, and the recorder is out of reach, so
        // playback depends on a cloud copy that may still gain material.
        media.cloudArchiveGrowing = cloudUrl && !recorderReachable &&
                                    (video.storageState == VideoStorageState::Local ||
                                     video.storageState == VideoStorageState::Uploading);
        media.rotation = video.rotation;
        media.isTrackingReleased = true;
        media.duration = video.duration;
        std::optional<std::string> thumbnail;
        if (services.thumbnails)
            thumbnail = services.thumbnails->resolve(video);
        // The resolver's thumbnail has priority; the document's own is used when there is no
        // resolver or it finds none.
        media.thumbnailUrl = thumbnail ? thumbnail : video.thumbnailUrl;
        media.cameraId = video.cameraId;
        media.continuationOf = video.continuationOf;
        media.gap = video.gap;
        media.gapReason = video.gapReason;
        // A known recorder address tells the user that the video exists on a box that cannot be
        // used now; without one no source is known at all.
        if (resolution.mode == SessionPlaybackMode::Unresolved)
            media.unavailableReason = resolution.recorderHlsUrl
                                          ? MediaUnavailabilityReason::BoxOnly
                                          : MediaUnavailabilityReason::NoKnownSource;
        media.timelineScale = video.timelineScale;
        media.timelineStatus = video.timelineStatus;
        media.timelineSource = video.timelineSource;
        media.timelineConfidence = video.timelineConfidence;
        media.previewTimeline = resolveVideoPreviewTimeline(
            box ? std::optional(box->nodeId) : std::nullopt, resolution.mode, video.recorderNodeId,
            video.previewTimeline);
        return media;
    }

    // Maps the decision to a media server format: none without a selected URL, the local copy
    // directly, anything else through the proxy.
    std::optional<MediaFormat> formatOf(const std::string &mediaId,
                                        const SessionPlaybackResolution &resolution,
                                        bool recorderReachable) const
    {
        if (!resolution.selectedUrl)
            return std::nullopt;
        // Local mode with a recorder address falls through to the proxy, so only local playback
        // without one is served from the snapshot.
        if (resolution.mode == SessionPlaybackMode::VodLocal && !resolution.recorderHlsUrl)
            return services.mediaServer->localHlsMediaFormat(mediaId, streamFormat);
        const bool live = resolution.mode == SessionPlaybackMode::Live;
        const bool cloud = resolution.mode == SessionPlaybackMode::VodCloud;
        ProxyHlsRequest request;
        request.mediaId = mediaId;
        request.type = streamFormat;
        if (live)
            request.liveSource = resolution.selectedUrl;
        else
            request.vodSource = resolution.selectedUrl;
        if (!live)
            request.vodPlaylistName = "vod.m3u8";
        request.primarySource = cloud ? MediaSource::Server : MediaSource::Recorder;
        // The source that was not chosen is passed along as an alternative. In local mode with
        // recorder address R and cloud URL C, the recorder is primary and the Server remote is C.
        if (!cloud && resolution.recorderHlsUrl && resolution.cloudUrl)
            request.additionalRemotes[MediaSource::Server] = *resolution.cloudUrl;
        // The recorder is offered beside the cloud only while it can be reached; a known address
        // alone is not enough.
        if (cloud && recorderReachable && resolution.recorderHlsUrl)
            request.additionalRemotes[MediaSource::Recorder] = *resolution.recorderHlsUrl;
        return services.mediaServer->proxyHlsMediaFormat(request);
    }
};

WatchSessionUseCase::WatchSessionUseCase(WatchSessionInputs inputs, WatchSessionServices services)
    : m_core(std::make_shared<Core>(std::move(inputs), std::move(services)))
{}

WatchSessionUseCase::~WatchSessionUseCase()
{
    // Done while Core is still alive. Streams handed out earlier hold weak pointers, so they stop
    // evaluating once it is gone.
    m_core->tasks.close();
}

Stream<Result<Session>> WatchSessionUseCase::call(WatchSessionRequest request)
{
    // A stream that outlives the use case must not keep Core alive, so it locks this pointer on
    // each use.
    std::weak_ptr<Core> weak = m_core;
    using Out = std::shared_ptr<detail::StreamCore<Result<Session>>>;
    return detail::derivedStream<Result<Session>>([weak, request](const Out &out) {
        detail::Upstream upstream;
        const auto core = weak.lock();
        // Listening after the use case is gone gives a stream without subscriptions, which emits
        // nothing.
        if (!core)
            return upstream;
        core->restart();
        // One set of inputs per listen, shared by the callbacks below, so two listeners never mix
        // their sessions.
        auto latest = std::make_shared<WatchInputs>();
        // Without a resolver or a cache their share of the refresh sum is a constant 0.
        if (!core->services.thumbnails)
            latest->thumbnailGeneration = 0;
        if (!core->services.mediaCache)
            latest->cacheRevision = 0;
        upstream.state = latest;
        // Every input lands here; the watch evaluates once all have given a value.
        auto onInput = [weak, request, out, latest](auto assign) {
            return [weak, request, out, latest, assign](const auto &value) {
                assign(*latest, value);
                const auto core = weak.lock();
                if (!core || !latest->complete())
                    return;
                std::optional<Result<Session>> result;
                try {
                    result = core->evaluate(request, *latest);
                } catch (...) {
                    // An exception while evaluating reaches the listener as a failure value, and
                    // later inputs still lead to new evaluations.
                    result = Result<Session>(failureOf(std::current_exception()));
                }
                // No result means the session is held back; the listener keeps what it received
                // last.
                if (result)
                    out->add(*result);
                // After the emission, so that the result of a deferred bump cannot overtake the
                // one just computed.
                core->settle();
            };
        };
        // Errors travel as values; the stream itself never fails.
        auto passError = [out](std::exception_ptr error) {
            // The inputs stored so far remain, so the next value on another stream evaluates with
            // them.
            out->add(Result<Session>(failureOf(error)));
        };
        auto &subs = upstream.subscriptions;
        subs.push_back(
            core->inputs.watchDocument(request.sessionId)
                .listen(onInput([](WatchInputs &w, const std::optional<CrdtDocument> &v) {
                            w.document = v;
                        }),
                        passError));
        subs.push_back(core->inputs.watchChildren(request.sessionId)
                           .listen(onInput([](WatchInputs &w, const std::vector<CrdtDocument> &v) {
                                       w.children = v;
                                   }),
                                   passError));
        subs.push_back(
            core->inputs.watchTagCategories(request.entityId)
                .listen(onInput([](WatchInputs &w, const std::vector<SceneTagCategory> &v) {
                            w.categories = v;
                        }),
                        passError));
        subs.push_back(
            core->inputs.watchTagDefinitions(request.entityId)
                .listen(onInput([](WatchInputs &w, const std::vector<SceneTagDefinition> &v) {
                            w.definitions = v;
                        }),
                        passError));
        subs.push_back(core->services.onlineState->watch().listen(
            onInput([](WatchInputs &w, const OnlineState &v) { w.online = v; }), passError));
        // An unchanged token sent again is filtered out here, which saves an evaluation.
        subs.push_back(distinct(core->inputs.watchToken())
                           .listen(onInput([](WatchInputs &w, const std::optional<std::string> &v) {
                                       w.token = v;
                                   }),
                                   passError));
        // The way back from finished requests and fired timers: each bump arrives here and makes
        // the watch evaluate again.
        subs.push_back(core->generation.stream().listen(
            onInput([](WatchInputs &w, const std::int64_t &v) { w.generation = v; }), passError));
        if (core->services.thumbnails)
            subs.push_back(core->services.thumbnails->generation().listen(
                onInput([](WatchInputs &w, const std::int64_t &v) { w.thumbnailGeneration = v; }),
                passError));
        if (core->services.mediaCache)
            subs.push_back(core->services.mediaCache->watchRevision().listen(
                onInput([](WatchInputs &w, const std::int64_t &v) { w.cacheRevision = v; }),
                passError));
        return upstream;
    });
}

void WatchSessionUseCase::retryCloudPlayback()
{
    // Clearing comes before the bump; otherwise the evaluation would still find the retry timers
    // and parked ids and send nothing.
    m_core->restart();
    m_core->bumpGeneration();
}

std::optional<SessionPlaybackResolution>
WatchSessionUseCase::lastResolutionFor(const std::string &mediaId) const
{
    // Gives nullopt for a media id that no watch has resolved so far.
    const auto it = m_core->lastResolutions.find(mediaId);
    return it != m_core->lastResolutions.end() ? std::optional(it->second) : std::nullopt;
}

} // namespace zavro
