/*
 * Supplies the path behaviour for platforms that do not route box traffic, and derives the
 * dead-end flag from three streams. Path and online state are joined first, the user id is added
 * next, and the rule then turns each combination into a flag.
 */
#include "domain/features/box/recorder_network_path.h"

#include "core/stream/stream_combinators.h"

#include <QUrl>

#include <utility>

namespace zavro {

namespace {

const char *flag(bool value)
{
    return value ? "true" : "false";
}

struct PathAndOnline
{
    RecorderPathState path;
    OnlineState online;
};

} // namespace

// The idle state prints "boxRelay: false@/" and "cloudRelay: false@", as its details are empty.
// The interfaces list is left out of the text.
std::string toString(const RecorderPathState &state)
{
    return std::string("RecorderPathState(wifi: ") + flag(state.wifi) +
           ", cell: " + flag(state.cell) + ", boxRelay: " + flag(state.boxRelay) + "@" +
           state.boxRelayDetails[0] + "/" + state.boxRelayDetails[1] +
           ", cloudRelay: " + flag(state.cloudRelay) + "@" + state.cloudRelayDetail +
           ", if: " + state.interfaceName + ")";
}

std::string NoopRecorderNetworkPath::rebaseWs(const std::string &url) const
{
    return QUrl(QString::fromStdString(url)).host().toStdString();
}

Stream<RecorderPathState> NoopRecorderNetworkPath::watchState() const
{
    // A controller nobody adds to: the stream stays silent and never ends.
    return StreamController<RecorderPathState>().stream();
}

bool isNetworkDeadEnd(const RecorderPathState &, const OnlineState &,
                      const std::optional<std::string> &)
{
    return false;
}

Stream<bool> networkDeadEnds(Stream<RecorderPathState> path, Stream<OnlineState> online,
                             Stream<std::optional<std::string>> userId, NetworkDeadEndRule rule)
{
    // The idle state is put in front because a path stream may stay silent, as the Noop one does,
    // and the combination would then never produce a flag.
    auto pathAndOnline =
        combineLatest(startWith(std::move(path), RecorderPathState{}), std::move(online),
                      [](const RecorderPathState &p, const OnlineState &o) {
                          return PathAndOnline{p, o};
                      });
    // Many changes of the inputs leave the flag as it was, so distinct keeps them from listeners.
    return distinct(
        combineLatest(std::move(pathAndOnline), std::move(userId),
                      [rule](const PathAndOnline &inputs, const std::optional<std::string> &user) {
                          return rule(inputs.path, inputs.online, user);
                      }));
}

} // namespace zavro
