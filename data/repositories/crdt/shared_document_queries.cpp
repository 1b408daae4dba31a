#include "data/repositories/crdt/shared_document_queries.h"

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace zavro {

namespace {

using Documents = std::vector<CrdtDocument>;
using DocumentsCore = detail::StreamCore<Documents>;

/// The documents of a query's latest result, with the stored state each was decoded from, so that
/// the next result decodes only the rows whose state changed.
class DocumentDecoder
{
public:
    /// Decodes `rows` in their order, counting each row decoded in `decoded`. A row that does not
    /// decode is left out of the result (one bad document must not hide all the others) and
    /// logged once for as long as its state stays the same.
    void decode(const std::vector<DbDocument> &rows, std::int64_t &decoded);
    const std::shared_ptr<Documents> &documents() const { return m_documents; }

private:
    std::shared_ptr<Documents> m_documents = std::make_shared<Documents>();
    // Beside each document the state it was decoded from; and where each row id stands.
    std::vector<std::string> m_states;
    std::unordered_map<std::string, std::size_t> m_positions;
    // The states of the rows left out, by row id.
    std::unordered_map<std::string, std::string> m_unreadable;
    ZavroLogger m_log{"SharedDocumentQueries"};
};

void DocumentDecoder::decode(const std::vector<DbDocument> &rows, std::int64_t &decoded)
{
    constexpr auto notKept = static_cast<std::size_t>(-1);
    constexpr auto leftOut = static_cast<std::size_t>(-2);
    std::vector<std::size_t> kept(rows.size(), notKept);
    std::vector<bool> claimed(m_states.size(), false);
    std::unordered_map<std::string, std::string> unreadable;
    Documents fresh;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        const auto at = m_positions.find(row.id);
        if (at != m_positions.end() && !claimed[at->second] &&
            m_states[at->second] == row.crdtState) {
            claimed[at->second] = true;
            kept[i] = at->second;
            continue;
        }
        if (const auto known = m_unreadable.find(row.id);
            known != m_unreadable.end() && known->second == row.crdtState) {
            kept[i] = leftOut;
            unreadable.insert_or_assign(row.id, row.crdtState);
            continue;
        }
        ++decoded;
        auto document = CrdtDao::decodeDocument(row);
        if (!document) {
            m_log.warning("Leaving out unreadable document " + row.id + ": " +
                          document.failure().messageOrKind());
            kept[i] = leftOut;
            unreadable.insert_or_assign(row.id, row.crdtState);
            continue;
        }
        fresh.push_back(std::move(document).value());
    }
    // A kept document is moved over unless someone still holds the previous result.
    const bool sole = m_documents.use_count() == 1;
    auto next = std::make_shared<Documents>();
    next->reserve(rows.size());
    std::vector<std::string> states;
    states.reserve(rows.size());
    std::unordered_map<std::string, std::size_t> positions;
    positions.reserve(rows.size());
    std::size_t nextFresh = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kept[i] == leftOut)
            continue;
        if (kept[i] == notKept)
            next->push_back(std::move(fresh[nextFresh++]));
        else if (sole)
            next->push_back(std::move((*m_documents)[kept[i]]));
        else
            next->push_back((*m_documents)[kept[i]]);
        states.push_back(rows[i].crdtState);
        positions.emplace(rows[i].id, next->size() - 1);
    }
    m_documents = std::move(next);
    m_states = std::move(states);
    m_positions = std::move(positions);
    m_unreadable = std::move(unreadable);
}

struct QueryRegistry;

/// One stream that listens to a run.
struct Member
{
    std::shared_ptr<DocumentsCore> core;
    bool attached = true;
};

/// The shared run of one query: its database watch, its decoded result and the streams it serves.
class QueryRun : public std::enable_shared_from_this<QueryRun>
{
public:
    QueryRun(std::shared_ptr<QueryRegistry> registry, std::string key)
        : m_registry(std::move(registry)), m_key(std::move(key))
    {}

    void start(const Stream<std::vector<DbDocument>> &rows);
    std::shared_ptr<Member> attach(std::shared_ptr<DocumentsCore> core);
    /// Hands a newly attached stream the current result, or the current failure.
    void greet(const std::shared_ptr<Member> &member);
    void detach(const std::shared_ptr<Member> &member);

private:
    void deliver(const std::vector<DbDocument> &rows);
    void fail(const std::exception_ptr &error);

    std::shared_ptr<QueryRegistry> m_registry;
    std::string m_key;
    Subscription m_source;
    std::vector<std::shared_ptr<Member>> m_members;
    DocumentDecoder m_decoder;
    bool m_hasResult = false;
    std::exception_ptr m_failure;
};

struct QueryRegistry
{
    std::map<std::string, std::weak_ptr<QueryRun>, std::less<>> runs;
    std::int64_t decodedRows = 0;
};

void QueryRun::start(const Stream<std::vector<DbDocument>> &rows)
{
    std::weak_ptr<QueryRun> weak = weak_from_this();
    m_source = rows.listen(
        [weak](const std::vector<DbDocument> &result) {
            if (const auto self = weak.lock())
                self->deliver(result);
        },
        [weak](std::exception_ptr error) {
            if (const auto self = weak.lock())
                self->fail(error);
        });
}

std::shared_ptr<Member> QueryRun::attach(std::shared_ptr<DocumentsCore> core)
{
    auto member = std::make_shared<Member>(Member{std::move(core)});
    m_members.push_back(member);
    return member;
}

void QueryRun::greet(const std::shared_ptr<Member> &member)
{
    // The listener may leave at once, and with it the last reference to this run.
    const auto self = shared_from_this();
    if (m_failure)
        member->core->addError(m_failure);
    else if (m_hasResult) {
        const auto current = m_decoder.documents();
        member->core->add(*current);
    }
}

void QueryRun::detach(const std::shared_ptr<Member> &member)
{
    member->attached = false;
    std::erase(m_members, member);
    if (!m_members.empty())
        return;
    m_source.cancel();
    const auto entry = m_registry->runs.find(m_key);
    if (entry != m_registry->runs.end()) {
        const auto registered = entry->second.lock();
        if (!registered || registered.get() == this)
            m_registry->runs.erase(entry);
    }
}

void QueryRun::deliver(const std::vector<DbDocument> &rows)
{
    const auto self = shared_from_this();
    m_decoder.decode(rows, m_registry->decodedRows);
    m_failure = nullptr;
    m_hasResult = true;
    // Held here, so that a re-run meanwhile cannot move documents out from under the listeners.
    const auto current = m_decoder.documents();
    // A stream that leaves meanwhile is skipped; one that joins meanwhile was greeted with this
    // very result and is not in the snapshot.
    const auto members = m_members;
    for (const auto &member : members)
        if (member->attached)
            member->core->add(*current);
}

void QueryRun::fail(const std::exception_ptr &error)
{
    const auto self = shared_from_this();
    m_failure = error;
    const auto members = m_members;
    for (const auto &member : members)
        if (member->attached)
            member->core->addError(error);
}

} // namespace

struct SharedDocumentQueries::Registry : QueryRegistry
{
};

SharedDocumentQueries::SharedDocumentQueries() : m_registry(std::make_shared<Registry>()) {}

SharedDocumentQueries::~SharedDocumentQueries() = default;

Stream<std::vector<CrdtDocument>> SharedDocumentQueries::watch(std::string key,
                                                               Stream<std::vector<DbDocument>> rows)
{
    auto core = std::make_shared<DocumentsCore>();
    std::weak_ptr<DocumentsCore> weakCore = core;
    struct Attachment
    {
        std::shared_ptr<QueryRun> run;
        std::shared_ptr<Member> member;
    };
    auto attachment = std::make_shared<Attachment>();
    std::shared_ptr<QueryRegistry> registry = m_registry;
    // While listened to, the run holds this stream (and this stream the run), so a listener needs
    // no copy of it; the last cancel breaks the cycle.
    core->onFirstListen = [registry, key = std::move(key), rows = std::move(rows), weakCore,
                           attachment] {
        const auto self = weakCore.lock();
        if (!self)
            return;
        std::shared_ptr<QueryRun> run;
        if (const auto found = registry->runs.find(key); found != registry->runs.end())
            run = found->second.lock();
        const bool starts = !run;
        if (starts) {
            run = std::make_shared<QueryRun>(registry, key);
            registry->runs.insert_or_assign(key, run);
        }
        attachment->run = run;
        attachment->member = run->attach(self);
        if (starts)
            run->start(rows);
        else
            run->greet(attachment->member);
    };
    core->onLastCancel = [attachment] {
        const auto run = std::exchange(attachment->run, nullptr);
        const auto member = std::exchange(attachment->member, nullptr);
        if (run && member)
            run->detach(member);
    };
    return Stream<std::vector<CrdtDocument>>(core);
}

std::string
SharedDocumentQueries::keyOf(std::string_view kind,
                             std::initializer_list<std::optional<std::string_view>> arguments)
{
    // Each argument carries its length, so no text can pass for two arguments or for none.
    std::string key(kind);
    for (const auto &argument : arguments) {
        key.push_back('\0');
        if (!argument) {
            key.push_back('-');
            continue;
        }
        key += std::to_string(argument->size());
        key.push_back(':');
        key += *argument;
    }
    return key;
}

std::size_t SharedDocumentQueries::openRuns() const
{
    std::size_t open = 0;
    for (const auto &[key, run] : m_registry->runs)
        open += run.expired() ? 0 : 1;
    return open;
}

std::int64_t SharedDocumentQueries::decodedRows() const
{
    return m_registry->decodedRows;
}

} // namespace zavro
