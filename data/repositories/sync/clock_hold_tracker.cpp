/*
 * Keeps the changes a peer has put off as a working map and publishes the whole map on a replaying
 * stream after an update. A push answer is filtered entry by entry, first for its shape, then for
 * its code and a stamp that parses, before it enters the map under the caller's key. Releasing
 * takes keys out again, and once the stream is closed neither step alters the map.
 */
#include "data/repositories/sync/clock_hold_tracker.h"

#include <nlohmann/json.hpp>

#include <QString>

namespace zavro {

namespace {

/// The counted refusals of a body with their code, in body order.
template <typename Visit> void forEachRefusal(const nlohmann::ordered_json &body, Visit visit)
{
    if (!body.is_object())
        return;
    const auto list = body.find("rejected_changes");
    if (list == body.end() || !list->is_array())
        return;
    for (const auto &entry : *list) {
        if (!entry.is_object())
            continue;
        const auto hlc = entry.find("hlc");
        const auto document = entry.find("document_id");
        if (hlc == entry.end() || !hlc->is_string() || document == entry.end() ||
            !document->is_string())
            continue;
        const auto code = entry.find("code");
        // A missing or non-text code becomes an empty text, so the entry still counts in
        // rejectedChanges but not as a future stamp.
        const std::string codeText =
            code != entry.end() && code->is_string() ? code->get<std::string>() : std::string{};
        visit(document->get<std::string>(), hlc->get<std::string>(), codeText);
    }
}

bool isFutureHlc(const std::string &code)
{
    return QString::fromStdString(code).toLower() == QLatin1String("future_hlc");
}

} // namespace

ClockHoldTracker::ClockHoldTracker() = default;

ClockHoldTracker::~ClockHoldTracker()
{
    dispose();
}

std::string ClockHoldTracker::keyFor(const std::string &hlcText, const std::string &documentId)
{
    std::string key;
    key.reserve(hlcText.size() + 1 + documentId.size());
    key += hlcText;
    // The separator keeps pairs apart that would otherwise join to the same text, such as "ab" +
    // "c" and "a" + "bc". It is appended as a char, since a "\0" literal would add nothing.
    key += '\0';
    key += documentId;
    return key;
}

std::vector<ClockHoldTracker::Refusal>
ClockHoldTracker::rejectedFutureChanges(const nlohmann::ordered_json &body)
{
    std::vector<Refusal> refusals;
    forEachRefusal(
        body, [&](const std::string &document, const std::string &hlc, const std::string &code) {
            if (isFutureHlc(code))
                refusals.emplace_back(document, hlc);
        });
    return refusals;
}

// The set merges repeated refusals of the same document and stamp.
std::set<ClockHoldTracker::Refusal>
ClockHoldTracker::rejectedChanges(const nlohmann::ordered_json &body)
{
    std::set<Refusal> refusals;
    forEachRefusal(body, [&](const std::string &document, const std::string &hlc,
                             const std::string &) { refusals.emplace(document, hlc); });
    return refusals;
}

// The keys passed to release must be built the same way as keyOf builds them here, or the entries
// stay held.
void ClockHoldTracker::recordRejections(const nlohmann::ordered_json &body,
                                        const KeyFunction &keyOf)
{
    HeldChanges added;
    for (const auto &[document, hlcText] : rejectedFutureChanges(body)) {
        auto hlc = Hlc::parse(hlcText);
        if (!hlc)
            continue;
        // When two refusals give the same key, the later one in the body wins.
        added.insert_or_assign(keyOf(hlcText, document), std::move(hlc).value());
    }
    if (added.empty() || m_held.isClosed())
        return;
    for (auto &[key, hlc] : added)
        m_current.insert_or_assign(key, std::move(hlc));
    m_held.add(m_current);
}

void ClockHoldTracker::release(const std::vector<std::string> &keys)
{
    if (m_current.empty() || m_held.isClosed())
        return;
    bool removed = false;
    // The erase stands before the || on purpose: with the operands swapped, the first hit would
    // short-circuit and leave the remaining keys in the map.
    for (const auto &key : keys)
        removed = m_current.erase(key) > 0 || removed;
    if (removed)
        m_held.add(m_current);
}

void ClockHoldTracker::dispose()
{
    m_held.close();
}

} // namespace zavro
