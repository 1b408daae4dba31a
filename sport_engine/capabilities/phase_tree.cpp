/*
 * Walks a configured tree of phases and keeps the active one as a dotted path of node ids. init
 * checks the tree and descends to its first leaf; `advance_phase` then climbs from the active
 * phase to the nearest ancestor that can move on, and descends again from the child it picks. The
 * state holds a cursor per visited ancestor and a pass count per loop, both keyed by path, so the
 * tree itself is never changed. The walk ends when no ancestor has anything left.
 */
#include "sport_engine/capabilities/phase_tree.h"

#include "sport_engine/capabilities/capability_values.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

[[noreturn]] void nodeFailure(const std::string &label, const std::string &detail)
{
    throw std::invalid_argument("PhaseTree node `" + label + "`: " + detail);
}

// An empty text is blank too, since the search then finds nothing.
bool isBlank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// Treats a node without a readable kind as a leaf, so a walk stops there instead of failing.
std::string phaseKindOf(const Json &node)
{
    const Json &kind = fieldOf(node, "kind");
    return kind.is_string() ? kind.get<std::string>() : "atomic";
}

// Depth first, children in order. Projections refuse inputs nested past `maxJsonDepth`; the
// same bound here keeps a direct call on a deeper tree from exhausting the stack.
void validateNode(const Json &node, const std::string &label, std::size_t depth)
{
    if (depth > maxJsonDepth)
        nodeFailure(label, "nests deeper than " + std::to_string(maxJsonDepth) + " levels");
    const Json &kind = fieldOf(node, "kind");
    if (kind != "sequence" && kind != "loop" && kind != "parallel" && kind != "atomic")
        nodeFailure(label, "kind must be one of sequence, loop, parallel, atomic");
    const Json &id = fieldOf(node, "id");
    if (!id.is_string() || id.get_ref<const std::string &>().empty())
        nodeFailure(label, "id must be a non-empty string");
    // An atomic node is a leaf, so any children it carries are neither checked nor walked.
    if (kind == "atomic")
        return;
    const Json &children = fieldOf(node, "children");
    if (!children.is_array() || children.empty())
        nodeFailure(label,
                    "kind=" + kind.get<std::string>() + " requires a non-empty children array");
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Json &child = children[i];
        if (!child.is_object())
            nodeFailure(label + ".children[" + std::to_string(i) + "]", "must be an object");
        const Json &childId = fieldOf(child, "id");
        // The label grows with the descent and uses the position where a child has no id, so a
        // message can point at `root.first.2`. It starts with the literal `root`, not with the
        // root's own id.
        validateNode(child,
                     label + "." +
                         (childId.is_string() ? childId.get<std::string>() : std::to_string(i)),
                     depth + 1);
    }
}

std::string childSegment(const Json &child, std::size_t index)
{
    const Json &id = fieldOf(child, "id");
    return id.is_string() ? id.get<std::string>() : std::to_string(index);
}

// Down the first children until a leaf of the walk; bounded like every walk of the tree.
std::string initialPath(const Json &node, std::string path)
{
    // `path` must already name `node`, and each step adds one child. A sequence `game` whose first
    // child is a loop `set` with a first child `rally` gives `game.set.rally`. A parallel node
    // ends the descent, so its children never become active one by one.
    const Json *current = &node;
    for (std::size_t depth = 0; depth <= maxJsonDepth; ++depth) {
        const std::string kind = phaseKindOf(*current);
        const Json &children = fieldOf(*current, "children");
        if (kind == "atomic" || kind == "parallel" || !children.is_array() || children.empty() ||
            !children[0].is_object())
            return path;
        path += "." + childSegment(children[0], 0);
        current = &children[0];
    }
    return path;
}

std::string rootPath(const Json &root)
{
    const Json &id = fieldOf(root, "id");
    return initialPath(root, id.is_string() ? id.get<std::string>() : std::string());
}

std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    // An empty path still yields one empty segment. advancePhase relies on this when it subtracts
    // 1 from the size.
    while (true) {
        const std::size_t dot = path.find('.', start);
        // For the last segment `dot` is npos, and the oversized length simply takes the rest of
        // the text.
        segments.push_back(path.substr(start, dot - start));
        if (dot == std::string::npos)
            return segments;
        start = dot + 1;
    }
}

// The node named by the first `count` segments, or null.
const Json *resolve(const Json &root, const std::vector<std::string> &segments, std::size_t count)
{
    // The first segment has to be the root's own id. The pointer returned leads into `root`, so it
    // is good only while that tree lives unchanged.
    if (count == 0 || fieldOf(root, "id") != segments[0])
        return nullptr;
    const Json *node = &root;
    for (std::size_t i = 1; i < count; ++i) {
        const Json &children = fieldOf(*node, "children");
        const Json *found = nullptr;
        if (children.is_array()) {
            for (const auto &child : children) {
                // Children are matched by id alone, and the first match is taken.
                if (child.is_object() && fieldOf(child, "id") == segments[i]) {
                    found = &child;
                    break;
                }
            }
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

std::string joinPath(const std::vector<std::string> &segments, std::size_t count)
{
    // Needs a count of at least 1, as the first segment is read without a check.
    std::string path = segments[0];
    for (std::size_t i = 1; i < count; ++i)
        path += "." + segments[i];
    return path;
}

Json advancePhase(const Json &state)
{
    const Json &root = fieldOf(state, "root");
    const Json &active = fieldOf(state, "active_phase_path");
    if (!root.is_object() || !active.is_string())
        return state;
    const Json &storedCursors = fieldOf(state, "cursors");
    const Json &storedIterations = fieldOf(state, "iterations");
    Json cursors = storedCursors.is_object() ? storedCursors : Json::object();
    Json iterations = storedIterations.is_object() ? storedIterations : Json::object();
    Json next = state;
    const auto segments = splitPath(active.get<std::string>());
    // Visits the ancestors from the parent of the active phase up to the root. A path of one
    // segment has none, so the walk ends at once; stopping at 1 also keeps the unsigned counter
    // from wrapping.
    for (std::size_t n = segments.size() - 1; n >= 1; --n) {
        const Json *node = resolve(root, segments, n);
        // An ancestor that cannot be found is treated as atomic and skipped, so `node` is never
        // null below the test.
        const std::string kind = node ? phaseKindOf(*node) : "atomic";
        if (kind == "atomic" || kind == "parallel")
            continue;
        const std::string path = joinPath(segments, n);
        const Json &children = fieldOf(*node, "children");
        const std::int64_t count =
            children.is_array() ? static_cast<std::int64_t>(children.size()) : 0;
        // The cursor is the index of the child being played, and a missing entry means the first
        // one, which is why init can leave the map empty.
        const std::int64_t cursor = integerOr(fieldOf(cursors, path), 0);
        // In a sequence `game` with children `a` and `b`, the first advance moves cursor 0 to 1
        // and activates `game.b`; the second finds 2 < 2 false and goes on below. The lower bound
        // keeps the index from being negative when it is cast to unsigned.
        if (cursor >= -1 && cursor + 1 < count) {
            const auto index = static_cast<std::size_t>(cursor + 1);
            cursors[path] = cursor + 1;
            next["cursors"] = std::move(cursors);
            next["active_phase_path"] =
                initialPath(children[index], path + "." + childSegment(children[index], index));
            return next;
        }
        if (kind == "loop") {
            // An exhausted loop counts one more finished pass and starts over at its first child.
            // Since this branch returns, ancestors above a loop are not advanced.
            iterations[path] = saturatingAdd(integerOr(fieldOf(iterations, path), 0), 1);
            cursors[path] = 0;
            const std::string prefix = path + ".";
            Json kept = Json::object();
            for (const auto &[key, value] : cursors.items()) {
                // Cursors below the loop are dropped so that nested sequences start fresh; a
                // finished one would otherwise still look exhausted and skip its later children on
                // the next pass. The trailing dot in the prefix spares the loop's own entry and a
                // sibling such as `set10` beside `set1`.
                if (key.compare(0, prefix.size(), prefix) != 0)
                    kept[key] = value;
            }
            next["cursors"] = std::move(kept);
            next["iterations"] = std::move(iterations);
            // A loop without children stays active itself, as there is nothing to descend to.
            next["active_phase_path"] =
                count > 0 ? initialPath(children[0], prefix + childSegment(children[0], 0)) : path;
            return next;
        }
        // One past the last index marks the sequence as exhausted, and the search goes on with its
        // parent.
        cursors[path] = count;
    }
    next["cursors"] = std::move(cursors);
    // The active path still names the last phase, so a view can show where the walk ended.
    next["terminated"] = true;
    return next;
}

} // namespace

const std::string &PhaseTree::type() const
{
    static const std::string name = "PhaseTree";
    return name;
}

Json PhaseTree::init(const Json &config, const ReducerContext &) const
{
    const Json &justification = fieldOf(config, "phaseTreeJustification");
    if (!justification.is_string() || isBlank(justification.get<std::string>()))
        throw std::invalid_argument("PhaseTree config: phaseTreeJustification is mandatory and "
                                    "must explain why no standard capability fits");
    const Json &root = fieldOf(config, "root");
    if (!root.is_object())
        throw std::invalid_argument("PhaseTree config: root must be an object");
    // Has to come before rootPath, which descends without reporting missing ids or wrong kinds.
    validateNode(root, "root", 0);
    Json state = Json::object();
    state["phaseTreeJustification"] = justification;
    state["root"] = root;
    state["active_phase_path"] = rootPath(root);
    state["iterations"] = Json::object();
    state["cursors"] = Json::object();
    state["terminated"] = false;
    return state;
}

Json PhaseTree::apply(const Json &state, const Json &, const std::string &op, const Json &,
                      const ReducerContext &) const
{
    if (!state.is_object() || fieldOf(state, "terminated") == true)
        return state;
    if (op == "advance_phase")
        return advancePhase(state);
    if (op == "reset") {
        const Json &root = fieldOf(state, "root");
        if (!root.is_object())
            return state;
        // Puts the walk back where init placed it, while the copied tree and justification stay as
        // they are.
        Json next = state;
        next["active_phase_path"] = rootPath(root);
        next["cursors"] = Json::object();
        next["iterations"] = Json::object();
        next["terminated"] = false;
        return next;
    }
    return state;
}

Json PhaseTree::readModel(const Json &state) const
{
    const Json &active = fieldOf(state, "active_phase_path");
    const Json &root = fieldOf(state, "root");
    Json kind;
    if (active.is_string() && root.is_object()) {
        const auto segments = splitPath(active.get<std::string>());
        // If the path does not lead to a node, the kind stays null. The kind is read as stored,
        // without the atomic default that the walk uses.
        if (const Json *node = resolve(root, segments, segments.size()))
            kind = textOrNull(fieldOf(*node, "kind"));
    }
    const Json &iterations = fieldOf(state, "iterations");
    const Json &justification = fieldOf(state, "phaseTreeJustification");
    Json model = Json::object();
    model["active_phase_path"] = textOrNull(active);
    model["kind_at_active"] = std::move(kind);
    model["iterations"] = iterations.is_object() ? iterations : Json::object();
    model["terminated"] = booleanOr(fieldOf(state, "terminated"), false);
    model["phaseTreeJustification"] = justification.is_string() ? justification : Json("");
    return model;
}

Json PhaseTree::uiContribution() const
{
    // The names after `capabilities.__self.` match keys written by readModel, so the two have to
    // be renamed together.
    return singleWidgetContribution("__default_phase_progress_bar", "PhaseProgressBar", R"({
        "active_phase_path": "capabilities.__self.active_phase_path",
        "iterations": "capabilities.__self.iterations",
        "terminated": "capabilities.__self.terminated"})");
}

} // namespace zavro
