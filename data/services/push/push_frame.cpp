/*
 * Turns the text of a push frame into an event name, an optional channel and the whole message,
 * and reads the message's data as an object on request. Broken JSON is a failure, while valid JSON
 * of another shape is not.
 */
#include "data/services/push/push_frame.h"

#include "core/json/bounded_json.h"

namespace zavro {

Result<std::optional<PushFrame>> parsePushFrame(std::string_view text)
{
    auto parsed = BoundedJson::parse(text);
    if (!parsed)
        return parsed.failure();
    if (!parsed->is_object())
        return std::optional<PushFrame>{};
    const auto event = parsed->find("event");
    if (event == parsed->end() || !event->is_string())
        return std::optional<PushFrame>{};
    PushFrame frame;
    frame.event = event->get<std::string>();
    if (const auto channel = parsed->find("channel");
        channel != parsed->end() && channel->is_string())
        frame.channel = channel->get<std::string>();
    // Moved last, because event and channel point into parsed.
    frame.message = std::move(parsed).value();
    return std::optional<PushFrame>(std::move(frame));
}

Result<nlohmann::ordered_json> pushFrameData(const nlohmann::ordered_json &message)
{
    const auto it = message.find("data");
    if (it == message.end())
        return nlohmann::ordered_json::object();
    if (it->is_object())
        return nlohmann::ordered_json(*it);
    // An empty text is no JSON, so it skips the parser and counts as no data. A text such as "[1]"
    // parses but also ends as the empty object.
    if (it->is_string() && !it->get_ref<const std::string &>().empty()) {
        auto parsed = BoundedJson::parse(it->get_ref<const std::string &>());
        if (!parsed)
            return parsed.failure();
        if (parsed->is_object())
            return std::move(parsed).value();
    }
    return nlohmann::ordered_json::object();
}

} // namespace zavro
