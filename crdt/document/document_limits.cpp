/*
 * Measures a document against the limits of its stored JSON form without writing that form. A walk
 * keeps a stack of documents still to visit, starting with the root; checking one document covers
 * its own texts, stamps, containers and values and pushes its child documents with the number of
 * levels around them. The first breach ends the walk and is turned into a validation failure that
 * names the root document. The byte length of the written text is compared by a separate function,
 * since the walk does not add up sizes.
 */
#include "crdt/document/document_limits.h"

#include "crdt/document/crdt_document.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace zavro {

namespace {

// The levels of a document's state above its parts, as `CrdtDocument::toJsonText` writes them:
// the document's own object is one level, each container ("fields", "maps", ...) a second, and
// one entry of a container a third. A set's "adds" and "removes", an add-only entry and a child
// map's entry are a fourth, and a child map entry's "deleted" flag and its child document's own
// object a fifth.
constexpr std::size_t entryLevel = 3;
constexpr std::size_t innerLevel = 4;
constexpr std::size_t childLevel = 5;
// The digits, signs and colons a stamp's text adds to its node id, at most.
constexpr std::size_t stampDigits = 2 * 20 + 2;

// Rewraps a breach as a validation failure and keeps its support data, or an empty object when it
// has none. At most 80 bytes of the id go into the message, so an oversized id cannot blow up the
// report about itself.
Failure refused(const CrdtDocument &document, const Failure &breach)
{
    return Failure::make(
        FailureKind::Validation,
        "Document " + document.id.substr(0, 80) + " cannot be stored: " + breach.messageOrKind(),
        {}, breach.supportData() ? *breach.supportData() : nlohmann::ordered_json::object());
}

/// The checks of one document's parts, where `above` levels enclose its own object.
class LimitWalk
{
public:
    LimitWalk() : m_state(JsonLimits::documentState()) {}

    Result<void> run(const CrdtDocument &root)
    {
        // The pointers refer into the caller's document tree, which must stay unchanged while the
        // walk runs. The number beside each pointer is how many levels enclose that document; the
        // root has 0.
        std::vector<std::pair<const CrdtDocument *, std::size_t>> pending{{&root, 0}};
        while (!pending.empty()) {
            // This is a copy, not a reference, because the entry is popped next and the check may
            // push children, which can reallocate the vector.
            const auto [document, above] = pending.back();
            pending.pop_back();
            auto checked = checkOne(*document, above, pending);
            if (!checked)
                return checked;
        }
        return {};
    }

private:
    // The support data carries the name of the limit and its configured value, not the measured
    // size; the message alone tells that where it is known.
    static Failure breach(const char *limit, std::size_t value, std::string message)
    {
        return Failure::make(FailureKind::Decoding, std::move(message), {},
                             nlohmann::ordered_json{{"jsonLimit", limit}, {"limit", value}});
    }
    Result<void> depth(std::size_t level) const
    {
        // Levels count from 1 at the root's own object, and a level equal to the limit still
        // passes.
        if (level <= m_state.maxDepth)
            return {};
        return breach("depth", m_state.maxDepth,
                      "JSON nests deeper than " + std::to_string(m_state.maxDepth) +
                          " levels (depth limit)");
    }
    Result<void> text(std::size_t bytes) const
    {
        if (bytes <= m_state.maxStringBytes)
            return {};
        return breach("stringBytes", m_state.maxStringBytes,
                      "JSON string of " + std::to_string(bytes) + " bytes exceeds " +
                          std::to_string(m_state.maxStringBytes) + " bytes (string-length limit)");
    }
    Result<void> stamp(const Hlc &hlc) const
    {
        // The sum is an upper bound on the stamp's text, so the usual short node id is accepted
        // without building a string. A node id of 10 bytes is bounded by 10 + 42 = 52. Only when
        // the bound is too large is the real text built and measured.
        if (hlc.nodeId.size() + stampDigits <= m_state.maxStringBytes)
            return {};
        return text(hlc.toString().size());
    }
    Result<void> width(std::size_t members) const
    {
        if (members <= m_state.maxObjectKeys)
            return {};
        return breach("keys", m_state.maxObjectKeys,
                      "JSON object has more than " + std::to_string(m_state.maxObjectKeys) +
                          " keys (key-count limit)");
    }
    /// A value as it sits at `above` levels: within the state's depth and a change's limits.
    Result<void> value(const nlohmann::ordered_json &json, std::size_t above) const
    {
        // Text and key limits come from a single change, but the depth limit is the state's,
        // because the levels are counted from the root of the stored document.
        JsonLimits limits = m_change;
        limits.maxDepth = m_state.maxDepth;
        return BoundedJson::checkValue(json, limits, above);
    }

    template <typename V, typename Each>
    Result<void> container(const InsertionOrderedMap<V> &map, Each &&each) const
    {
        // The width is checked before the entries are visited, so an overly wide container is
        // refused without walking it.
        if (auto wide = width(map.size()); !wide)
            return wide;
        for (const auto &[key, item] : map) {
            if (auto long_ = text(key.size()); !long_)
                return long_;
            if (auto inner = each(item); !inner)
                return inner;
        }
        return {};
    }

    Result<void> checkOne(const CrdtDocument &document, std::size_t above,
                          std::vector<std::pair<const CrdtDocument *, std::size_t>> &pending) const
    {
        // Every document writes its containers and its metadata, so its second level is there.
        if (auto deep = depth(above + 2); !deep)
            return deep;
        for (const std::string *part : {&document.id, &document.type, &document.meta.ownerId}) {
            if (auto long_ = text(part->size()); !long_)
                return long_;
        }
        for (const auto *part :
             {&document.meta.entityId, &document.meta.parentDocumentId, &document.meta.parentMap}) {
            // An absent text is skipped here; only present ones have a length to check.
            if (*part) {
                if (auto long_ = text((*part)->size()); !long_)
                    return long_;
            }
        }
        for (const Hlc *part : {&document.meta.createdAt, &document.meta.updatedAt}) {
            if (auto long_ = stamp(*part); !long_)
                return long_;
        }
        // An empty container adds no third level. A root without entries needs 2 levels, and its
        // first field raises that to 3.
        const auto entries = [&](std::size_t count) {
            return count == 0 ? Result<void>{} : depth(above + entryLevel);
        };
        if (auto deep = entries(document.fields.size()); !deep)
            return deep;
        auto fields = container(document.fields, [&](const LwwRegister &field) -> Result<void> {
            if (auto long_ = stamp(field.hlc); !long_)
                return long_;
            return value(field.value.get(), above + entryLevel);
        });
        if (!fields)
            return fields;
        if (auto deep = entries(document.flags.size()); !deep)
            return deep;
        auto flags =
            container(document.flags, [&](const LwwFlag &flag) { return stamp(flag.hlc); });
        if (!flags)
            return flags;
        // One set is enough to need the fourth level, whether or not its two stamp maps hold
        // anything.
        if (!document.sets.empty()) {
            if (auto deep = depth(above + innerLevel); !deep)
                return deep;
        }
        auto sets = container(document.sets, [&](const SimpleOrSet &set) -> Result<void> {
            for (const auto *stamps : {&set.adds(), &set.removes()}) {
                auto each = container(*stamps, [&](const Hlc &hlc) { return stamp(hlc); });
                if (!each)
                    return each;
            }
            return {};
        });
        if (!sets)
            return sets;
        auto addSets = container(document.addSets, [&](const AddOnlySet &set) -> Result<void> {
            // A set without entries stops at the third level, which the check after this walk
            // covers.
            if (!set.entries().empty()) {
                if (auto deep = depth(above + innerLevel); !deep)
                    return deep;
            }
            return container(set.entries(), [&](const AddOnlySetEntry &entry) -> Result<void> {
                if (auto long_ = stamp(entry.hlc); !long_)
                    return long_;
                return value(entry.element.get(), above + innerLevel);
            });
        });
        if (!addSets)
            return addSets;
        if (auto deep = entries(document.addSets.size()); !deep)
            return deep;
        if (auto deep = entries(document.maps.size()); !deep)
            return deep;
        return container(document.maps, [&](const AddRemoveMap &map) -> Result<void> {
            // An entry's "deleted" flag (and its child, if any) is one level below the entry.
            if (!map.entries().empty()) {
                if (auto deep = depth(above + childLevel); !deep)
                    return deep;
            }
            return container(map.entries(), [&](const AddRemoveMapEntry &entry) -> Result<void> {
                if (auto long_ = stamp(entry.deleted.hlc); !long_)
                    return long_;
                // The child is queued instead of visited here, which keeps the call stack flat.
                // Four levels enclose it: this document, "maps", the named map and the entry. A
                // child of the root therefore has 4 above it, and a grandchild has 8.
                if (entry.document)
                    pending.emplace_back(entry.document.get(), above + innerLevel);
                return {};
            });
        });
    }

    // Limits for the whole stored state, used for nesting, keys, stamps and widths.
    JsonLimits m_state;
    // Default limits, applied to the values inside registers and add-only entries.
    JsonLimits m_change;
};

} // namespace

Result<void> checkDocumentLimits(const CrdtDocument &document)
{
    // The walk stops at the first breach, so a document with several is reported for one of them.
    auto checked = LimitWalk().run(document);
    if (!checked)
        return refused(document, checked.failure());
    return {};
}

Result<void> checkDocumentTextSize(const std::string &documentId, std::size_t stateBytes)
{
    const std::size_t maxBytes = JsonLimits::documentState().maxBytes;
    // The length is in bytes, and a state of exactly the maximum is accepted.
    if (stateBytes <= maxBytes)
        return {};
    return Failure::make(FailureKind::Validation,
                         "Document " + documentId.substr(0, 80) +
                             " cannot be stored: its state of " + std::to_string(stateBytes) +
                             " bytes exceeds " + std::to_string(maxBytes) + " bytes (size limit)",
                         {}, nlohmann::ordered_json{{"jsonLimit", "bytes"}, {"limit", maxBytes}});
}

} // namespace zavro
