/*
 * Assembles a document in memory through chained calls, so a test states just the parts it cares
 * about. The constructor fixes the id, type and meta; the chained methods then write into that one
 * held document and return the builder itself. Times are offsets in milliseconds from one base,
 * which keeps the order of writes readable.
 */
#pragma once

#include "crdt/document/crdt_document.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zavro::test {

/// Builds small CRDT documents for the reader tests: every part stamped by one node, the creation
/// stamp at 2024-03-01T10:00:00Z.
class DocumentBuilder
{
public:
    static constexpr std::int64_t createdMillis = 1'709'287'200'000;

    DocumentBuilder(std::string id, std::string type)
        : m_document(
              std::move(id),
              CrdtMeta{stamp(0), stamp(5), std::nullopt, "user-1", std::nullopt, std::nullopt},
              std::move(type))
    {}

    // Equal offsets give equal stamps, because the counter and node never vary; a test that needs
    // one write to beat another must pass different offsets.
    static Hlc stamp(std::int64_t afterCreation)
    {
        return Hlc{createdMillis + afterCreation, 0, "node-a"};
    }

    DocumentBuilder &field(const std::string &key, nlohmann::ordered_json value,
                           std::int64_t at = 1)
    {
        m_document.fields.set(key, LwwRegister{JsonValue{std::move(value)}, stamp(at)});
        return *this;
    }
    DocumentBuilder &flag(const std::string &key, bool value)
    {
        m_document.flags.set(key, LwwFlag{value, stamp(1)});
        return *this;
    }
    // Starts from a fresh set on each call, unlike video(), which extends the one already there.
    DocumentBuilder &set(const std::string &key, const std::vector<std::string> &elements)
    {
        SimpleOrSet set;
        for (const auto &element : elements)
            set.add(element, stamp(1));
        m_document.sets.set(key, std::move(set));
        return *this;
    }
    DocumentBuilder &video(const std::string &id, nlohmann::ordered_json entry)
    {
        auto *videos = m_document.addSets.find("videos");
        if (!videos) {
            m_document.addSets.set("videos", AddOnlySet{});
            // The earlier lookup gave null, so a second one is needed to reach the stored set and
            // add to it in place.
            videos = m_document.addSets.find("videos");
        }
        videos->add(id, JsonValue{std::move(entry)}, stamp(1));
        return *this;
    }
    DocumentBuilder &entity(std::string entityId)
    {
        m_document.meta.entityId = std::move(entityId);
        return *this;
    }
    DocumentBuilder &parent(std::string parentId)
    {
        m_document.meta.parentDocumentId = std::move(parentId);
        return *this;
    }
    // Returns a copy, so the builder can be changed further without touching documents already
    // built.
    CrdtDocument build() const { return m_document; }
    operator CrdtDocument() const { return m_document; } // NOLINT: tests pass builders as documents

private:
    CrdtDocument m_document;
};

} // namespace zavro::test
