/*
 * Reads the sequence number and a one-line text out of whichever playback intent the variant
 * holds. Both go through `std::visit`, so an added intent kind must carry a `seq` and get its own
 * text overload before this compiles. Neither function changes the intent or keeps any state.
 */
#include "app/features/session/playback_intent.h"

#include <cstdio>

namespace zavro {

namespace {

// Six decimals keep single microseconds visible: 1500000 gives "1.500000s" and 1 gives
// "0.000001s". The buffer has room for the whole range of a 64-bit count, whose longest text is
// about 22 characters.
std::string seconds(std::chrono::microseconds value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.6fs", double(value.count()) / 1e6);
    return text;
}

const char *intentFlag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::int64_t playbackIntentSeq(const SessionPlaybackIntent &intent)
{
    // One lambda serves all kinds because each `seq` has the same type; `std::visit` needs a
    // single return type.
    return std::visit([](const auto &value) { return value.seq; }, intent);
}

std::string playbackIntentText(const SessionPlaybackIntent &intent)
{
    struct Text
    {
        std::string operator()(const PlaybackLoad &v) const
        {
            // The video is written as its id alone, which keeps its URLs out of the text.
            return "PlaybackLoad(seq: " + std::to_string(v.seq) + ", video: " + v.video.id +
                   ", autoplay: " + intentFlag(v.autoplay) +
                   ", seekDuration: " + (v.seekDuration ? seconds(*v.seekDuration) : "null") +
                   ", seekToEnd: " + intentFlag(v.seekToEnd) + ")";
        }
        std::string operator()(const PlaybackPlay &v) const
        {
            return "PlaybackPlay(seq: " + std::to_string(v.seq) + ")";
        }
        std::string operator()(const PlaybackPause &v) const
        {
            return "PlaybackPause(seq: " + std::to_string(v.seq) + ")";
        }
        std::string operator()(const PlaybackSeek &v) const
        {
            return "PlaybackSeek(seq: " + std::to_string(v.seq) + ", target: " + seconds(v.target) +
                   ", play: " + intentFlag(v.play) + ")";
        }
        // The failure is reduced to its kind name, so its details are not in the text. A failure
        // for the whole player has no `mediaId` and prints "null" there.
        std::string operator()(const PlaybackSetFailure &v) const
        {
            return "PlaybackSetFailure(seq: " + std::to_string(v.seq) +
                   ", failure: " + v.failure.kindName() +
                   ", mediaId: " + v.mediaId.value_or("null") + ")";
        }
        std::string operator()(const PlaybackTrackUpdated &v) const
        {
            return "PlaybackTrackUpdated(seq: " + std::to_string(v.seq) +
                   ", media: " + v.media.uuid + ")";
        }
        std::string operator()(const PlaybackLiveEdgeRequested &v) const
        {
            return "PlaybackLiveEdgeRequested(seq: " + std::to_string(v.seq) + ")";
        }
    };
    return std::visit(Text{}, intent);
}

} // namespace zavro
