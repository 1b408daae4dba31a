// Arbitrary bytes as a text frame from the push server, and as the string "data" of an event
// frame. Nothing may crash, hang or leak; a frame that is read has a string "event" and is an
// object, and its data is always an object (an empty one when it holds none).
#include "data/services/push/push_frame.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zavro;

namespace {

[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "push frame invariant violated: %s\n", what);
    std::abort();
}

void checkData(const nlohmann::ordered_json &message)
{
    const auto data = pushFrameData(message);
    if (data && !data->is_object())
        violated("data is not an object");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const auto frame = parsePushFrame(text);
    if (frame && *frame) {
        const auto &read = **frame;
        if (!read.message.is_object())
            violated("frame is not an object");
        const auto event = read.message.find("event");
        if (event == read.message.end() || !event->is_string() ||
            event->get_ref<const std::string &>() != read.event)
            violated("event differs from the frame's");
        checkData(read.message);
    }
    // The same bytes as the JSON text a server may put into "data".
    nlohmann::ordered_json message = nlohmann::ordered_json::object();
    message["event"] = "sync.changed";
    message["data"] = text;
    checkData(message);
    return 0;
}
