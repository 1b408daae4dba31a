/*
 * Merges documents and child maps and converts them to and from JSON. The two types recurse into
 * each other: a document holds maps, a map holds documents, and merging, writing and reading
 * follow that chain down. A merge starts from a copy of one side and folds the other in name by
 * name; an identity mismatch at some depth ends the whole merge with both inputs unchanged.
 * Children are shared immutable pointers, so copying a map does not copy them and a changed child
 * is a new object.
 */
#include "crdt/document/crdt_document.h"

#include "core/json/bounded_json.h"
#include "crdt/json/json_read.h"
#include "crdt/text/utf16_order.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

// Members keep the map's insertion order; unlike the fixed document keys, the names are not
// sorted.
template <typename V, typename ToJson>
nlohmann::ordered_json containerJson(const InsertionOrderedMap<V> &map, ToJson &&toJson)
{
    auto json = emptyObject(map.size());
    for (const auto &[name, value] : map)
        appendMember(json, name, toJson(value));
    return json;
}

// Reads one container: absent or null is empty, else each member with `read`.
template <typename V, typename Read>
Result<InsertionOrderedMap<V>> containerFromJson(const nlohmann::ordered_json &json,
                                                 const char *key, Read &&read)
{
    InsertionOrderedMap<V> map;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return map;
    if (!it->is_object())
        return Failure::decoding(std::string{key} + " is not an object");
    for (const auto &[name, item] : it->items()) {
        // The first unreadable member fails the whole container; no partial map is returned.
        auto value = read(item);
        if (!value)
            return value.failure();
        map.set(name, std::move(value).value());
    }
    return map;
}

Result<CrdtDocument> documentFromJson(const nlohmann::ordered_json &json);

Result<AddRemoveMap> readMap(const nlohmann::ordered_json &json)
{
    return AddRemoveMap::fromJson(json);
}

// Needs "id", "type" and "meta", while each container may be absent. It calls itself through
// readMap and AddRemoveMap::fromJson for every child and checks no depth on the way:
// CrdtDocument::fromJson has measured the whole tree before the first call.
Result<CrdtDocument> documentFromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("document is not an object");
    auto id = readText(json, "id");
    if (!id)
        return id.failure();
    auto type = readText(json, "type");
    if (!type)
        return type.failure();
    const auto metaJson = json.find("meta");
    if (metaJson == json.end() || !metaJson->is_object())
        return Failure::decoding("meta is not an object");
    auto meta = CrdtMeta::fromJson(*metaJson);
    if (!meta)
        return meta.failure();

    CrdtDocument document(std::move(id).value(), std::move(meta).value(), std::move(type).value());
    auto fields = containerFromJson<LwwRegister>(json, "fields", LwwRegister::fromJson);
    if (!fields)
        return fields.failure();
    auto sets = containerFromJson<SimpleOrSet>(json, "sets", SimpleOrSet::fromJson);
    if (!sets)
        return sets.failure();
    auto flags = containerFromJson<LwwFlag>(json, "flags", LwwFlag::fromJson);
    if (!flags)
        return flags.failure();
    auto maps = containerFromJson<AddRemoveMap>(json, "maps", readMap);
    if (!maps)
        return maps.failure();
    auto addSets = containerFromJson<AddOnlySet>(json, "add_sets", AddOnlySet::fromJson);
    if (!addSets)
        return addSets.failure();
    // The containers are moved in only after the last one was read, so an early return has no
    // half-filled document to deal with.
    document.fields = std::move(fields).value();
    document.sets = std::move(sets).value();
    document.flags = std::move(flags).value();
    document.maps = std::move(maps).value();
    document.addSets = std::move(addSets).value();
    return document;
}

} // namespace

Failure differentIdentitiesFailure()
{
    return Failure::validation({}, "Cannot merge CRDT documents with different identities.");
}

// AddRemoveMap lives beside CrdtDocument because its children are documents.

Result<void> AddRemoveMap::put(std::string_view key, CrdtDocument document, const Hlc &hlc)
{
    // Wraps the document so that both overloads share one merge path.
    return put(key, std::make_shared<const CrdtDocument>(std::move(document)), hlc);
}

Result<void> AddRemoveMap::put(std::string_view key, std::shared_ptr<const CrdtDocument> document,
                               const Hlc &hlc)
{
    if (AddRemoveMapEntry *entry = m_entries.find(key)) {
        // Pointers are compared, not contents: putting back the very child already held skips the
        // merge. `document` must not be null when the key holds a child, as it is dereferenced
        // here. The merge runs before the entry is touched, which is what leaves the map unchanged
        // on failure. A tombstone-only entry takes the new child as it is.
        if (entry->document && entry->document != document) {
            auto merged = CrdtDocument::merge(*entry->document, *document);
            if (!merged)
                return merged.failure();
            document = std::make_shared<const CrdtDocument>(std::move(merged).value());
        }
        entry->document = std::move(document);
        entry->deleted = entry->deleted.set(false, hlc);
        return {};
    }
    m_entries.set(std::string{key}, AddRemoveMapEntry{std::move(document), LwwFlag{false, hlc}});
    return {};
}

void AddRemoveMap::remove(std::string_view key, const Hlc &hlc)
{
    if (AddRemoveMapEntry *entry = m_entries.find(key)) {
        // The child stays in the entry, so a later put has something to merge into.
        entry->deleted = entry->deleted.set(true, hlc);
        return;
    }
    // The key is recorded even though no child was seen, because merge can only carry a removal
    // over to another copy if there is an entry for it.
    m_entries.set(std::string{key}, AddRemoveMapEntry{nullptr, LwwFlag{true, hlc}});
}

// The pointers are borrowed from the entries. A later put on the same key replaces its child and
// may free the old one, so use them before changing the map.
std::vector<std::pair<std::string, const CrdtDocument *>> AddRemoveMap::active() const
{
    std::vector<std::pair<std::string, const CrdtDocument *>> children;
    for (const auto &[key, entry] : m_entries) {
        if (!entry.deleted.value && entry.document)
            children.emplace_back(key, entry.document.get());
    }
    return children;
}

Result<AddRemoveMap> AddRemoveMap::merge(const AddRemoveMap &own, const AddRemoveMap &other)
{
    // Own keys keep their places and keys found only in `other` follow in its order, so the entry
    // order depends on which side is `own`.
    AddRemoveMap merged = own;
    for (const auto &[key, theirs] : other.m_entries) {
        AddRemoveMapEntry *mine = merged.m_entries.find(key);
        if (mine == nullptr) {
            merged.m_entries.set(key, theirs);
            continue;
        }
        if (mine->document && theirs.document) {
            // Two copies of one map often share a child; equal pointers make the recursive merge
            // needless.
            if (mine->document != theirs.document) {
                auto child = CrdtDocument::merge(*mine->document, *theirs.document);
                if (!child)
                    return child.failure();
                mine->document = std::make_shared<const CrdtDocument>(std::move(child).value());
            }
        } else if (!mine->document) {
            mine->document = theirs.document;
        }
        mine->deleted = LwwFlag::merge(mine->deleted, theirs.deleted);
    }
    return merged;
}

nlohmann::ordered_json AddRemoveMap::toJson(bool includeTombstoneOnly) const
{
    auto json = emptyObject(m_entries.size());
    for (const auto &[key, entry] : m_entries) {
        // Skipping such an entry also drops its removal from the output, so a caller that must
        // pass removals on has to ask for them. The choice is handed down to nested children. A
        // deleted entry that still has its child is written either way.
        if (!entry.document && !includeTombstoneOnly)
            continue;
        auto item = emptyObject(2);
        appendMember(item, "value",
                     entry.document ? entry.document->toJson(includeTombstoneOnly)
                                    : nlohmann::ordered_json());
        appendMember(item, "deleted", entry.deleted.toJson());
        appendMember(json, key, std::move(item));
    }
    return json;
}

Result<AddRemoveMap> AddRemoveMap::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return Failure::decoding("child map is not an object");
    AddRemoveMap map;
    for (const auto &[key, item] : json.items()) {
        if (!item.is_object())
            return Failure::decoding("child map entry " + key + " is not an object");
        const auto deletedJson = item.find("deleted");
        // The flag is required, whereas "value" may be missing or null; that is how tombstone-only
        // entries written by toJson come back.
        if (deletedJson == item.end())
            return Failure::decoding("child map entry " + key + " has no deleted flag");
        auto deleted = LwwFlag::fromJson(*deletedJson);
        if (!deleted)
            return deleted.failure();
        std::shared_ptr<const CrdtDocument> child;
        // Only an object is a child; anything else means the entry holds none.
        if (const auto value = item.find("value"); value != item.end() && value->is_object()) {
            auto document = documentFromJson(*value);
            if (!document)
                return document.failure();
            child = std::make_shared<const CrdtDocument>(std::move(document).value());
        }
        map.m_entries.set(key, AddRemoveMapEntry{std::move(child), std::move(deleted).value()});
    }
    return map;
}

Result<CrdtDocument> CrdtDocument::merge(const CrdtDocument &own, const CrdtDocument &other)
{
    if (own.id != other.id || own.type != other.type)
        return differentIdentitiesFailure();

    // Works on a copy, so a failure further down simply discards it.
    CrdtDocument merged = own;
    for (const auto &[name, theirs] : other.fields) {
        // A name found only in `other` starts from an initial register, so one merge call serves
        // both known and new names. The containers below follow the same pattern.
        LwwRegister &mine = merged.fields.findOrInsert(name, LwwRegister::init);
        mine = LwwRegister::merge(mine, theirs);
    }
    for (const auto &[name, theirs] : other.sets)
        merged.sets.findOrInsert(name, [] { return SimpleOrSet{}; }).mergeFrom(theirs);
    for (const auto &[name, theirs] : other.addSets)
        merged.addSets.findOrInsert(name, [] { return AddOnlySet{}; }).mergeFrom(theirs);
    for (const auto &[name, theirs] : other.flags) {
        LwwFlag &mine = merged.flags.findOrInsert(name, [] { return LwwFlag{}; });
        mine = LwwFlag::merge(mine, theirs);
    }

    const CrdtMeta &a = own.meta;
    const CrdtMeta &b = other.meta;
    // Takes the earliest creation and the latest update: (10, 40) and (20, 30) give 10 and 40,
    // whichever side is `own`. computeLocalChanges depends on updatedAt to notice a changed child.
    merged.meta.createdAt = a.createdAt.compareTo(b.createdAt) <= 0 ? a.createdAt : b.createdAt;
    merged.meta.updatedAt = a.updatedAt.compareTo(b.updatedAt) >= 0 ? a.updatedAt : b.updatedAt;
    // These members have no stamps, so a fixed rule on the values decides, and devices merging in
    // opposite directions get the same result.
    merged.meta.entityId = pickDeterministicNullable(a.entityId, b.entityId);
    merged.meta.parentDocumentId =
        pickDeterministicNullable(a.parentDocumentId, b.parentDocumentId);
    merged.meta.parentMap = pickDeterministicNullable(a.parentMap, b.parentMap);
    merged.meta.ownerId = mergeOwnerId(a.ownerId, b.ownerId);

    for (const auto &[name, theirs] : other.maps) {
        AddRemoveMap *mine = merged.maps.find(name);
        if (mine == nullptr) {
            // A map this side lacks is taken whole and shares its children with `other`.
            merged.maps.set(name, theirs);
            continue;
        }
        auto map = AddRemoveMap::merge(*mine, theirs);
        if (!map)
            return map.failure();
        *mine = std::move(map).value();
    }
    return merged;
}

nlohmann::ordered_json CrdtDocument::toJson(bool includeTombstoneOnlyMapEntries) const
{
    // The members are appended in ascending key order. toJsonText repeats this sequence by hand,
    // so a member added, renamed or moved here has to change there too.
    auto json = emptyObject(9);
    appendMember(json, "add_sets",
                 containerJson(addSets, [](const AddOnlySet &set) { return set.toJson(); }));
    appendMember(json, "fields",
                 containerJson(fields, [](const LwwRegister &field) { return field.toJson(); }));
    appendMember(json, "flags",
                 containerJson(flags, [](const LwwFlag &flag) { return flag.toJson(); }));
    appendMember(json, "id", id);
    appendMember(json, "maps", containerJson(maps, [&](const AddRemoveMap &map) {
                     return map.toJson(includeTombstoneOnlyMapEntries);
                 }));
    appendMember(json, "meta", meta.toJson());
    appendMember(json, "sets",
                 containerJson(sets, [](const SimpleOrSet &set) { return set.toJson(); }));
    appendMember(json, "type", type);
    return json;
}

namespace {

void appendJsonString(std::string &out, std::string_view text)
{
    appendJsonText(out, text);
}

// `first` belongs to one object and is cleared by its first key, so commas appear only between
// members. The caller must write the value right after.
void appendKey(std::string &out, bool &first, std::string_view key)
{
    if (!first)
        out += ',';
    first = false;
    appendJsonString(out, key);
    out += ':';
}

/// A container whose members are written by `member`.
template <typename V, typename Member>
void appendContainer(std::string &out, const InsertionOrderedMap<V> &map, Member &&member)
{
    out += '{';
    // A fresh flag, separate from the enclosing object's, because each nested object starts
    // without a comma.
    bool first = true;
    for (const auto &[name, value] : map) {
        appendKey(out, first, name);
        member(value);
    }
    out += '}';
}

// Writes by hand what toJson takes from CrdtMeta::toJson, so the two have to agree. An unset
// entity_id is written as null, while unset parent members are left out.
void appendMeta(std::string &out, const CrdtMeta &meta)
{
    out += '{';
    bool first = true;
    appendKey(out, first, "created_at");
    appendJsonStamp(out, meta.createdAt);
    appendKey(out, first, "updated_at");
    appendJsonStamp(out, meta.updatedAt);
    appendKey(out, first, "entity_id");
    if (meta.entityId)
        appendJsonString(out, *meta.entityId);
    else
        out += "null";
    appendKey(out, first, "owner_id");
    appendJsonString(out, meta.ownerId);
    if (meta.parentDocumentId) {
        appendKey(out, first, "parent_document_id");
        appendJsonString(out, *meta.parentDocumentId);
    }
    if (meta.parentMap) {
        appendKey(out, first, "parent_map");
        appendJsonString(out, *meta.parentMap);
    }
    out += '}';
}

} // namespace

std::string CrdtDocument::toJsonText(bool includeTombstoneOnlyMapEntries) const
{
    // The members in the order toJson appends them; the parts that are not plain fields or
    // metadata are dumped member by member, which gives the same text as one dump of the whole.
    std::string out;
    out.reserve(256);
    out += '{';
    bool first = true;
    appendKey(out, first, "add_sets");
    appendContainer(out, addSets,
                    [&](const AddOnlySet &set) { out += BoundedJson::dump(set.toJson()); });
    appendKey(out, first, "fields");
    // Registers are written straight into the text without building a JSON object for each, with
    // "value" before "hlc".
    appendContainer(out, fields, [&](const LwwRegister &field) {
        out += "{\"value\":";
        appendJsonValue(out, field.value.get());
        out += ",\"hlc\":";
        appendJsonStamp(out, field.hlc);
        out += '}';
    });
    appendKey(out, first, "flags");
    appendContainer(out, flags,
                    [&](const LwwFlag &flag) { out += BoundedJson::dump(flag.toJson()); });
    appendKey(out, first, "id");
    appendJsonString(out, id);
    appendKey(out, first, "maps");
    // Child documents are not written by this method; they come from toJson through the map, so
    // both writers shape them alike.
    appendContainer(out, maps, [&](const AddRemoveMap &map) {
        out += BoundedJson::dump(map.toJson(includeTombstoneOnlyMapEntries));
    });
    appendKey(out, first, "meta");
    appendMeta(out, meta);
    appendKey(out, first, "sets");
    appendContainer(out, sets,
                    [&](const SimpleOrSet &set) { out += BoundedJson::dump(set.toJson()); });
    appendKey(out, first, "type");
    appendJsonString(out, type);
    out += '}';
    return out;
}

Result<CrdtDocument> CrdtDocument::fromJson(const nlohmann::ordered_json &json)
{
    // Children are read recursively; a hostile nesting depth is refused before it can exhaust
    // the stack.
    if (jsonDepth(json, maxJsonDepth) > maxJsonDepth)
        return Failure::decoding("document nests too deeply");
    return documentFromJson(json);
}

// An empty owner means unknown and yields to a known one: "" and "u1" give "u1". Two known owners
// are settled by order, so "u2" and "u1" give "u1" from either side.
std::string CrdtDocument::mergeOwnerId(const std::string &a, const std::string &b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return pickDeterministicString(a, b);
}

// The smaller text in UTF-16 order wins. The result refers to one of the arguments, so it must not
// outlive them.
const std::string &CrdtDocument::pickDeterministicString(const std::string &a, const std::string &b)
{
    return compareUtf16(a, b) > 0 ? b : a;
}

std::optional<std::string>
CrdtDocument::pickDeterministicNullable(const std::optional<std::string> &a,
                                        const std::optional<std::string> &b)
{
    if (a == b)
        return a;
    // Only an absent value yields to the other side. A present but empty string is a value here,
    // unlike in mergeOwnerId, and sorts before longer text.
    if (!a)
        return b;
    if (!b)
        return a;
    return pickDeterministicString(*a, *b);
}

} // namespace zavro
