/*
 * Sets, lifts, lists and discards the quarantine mark of `change_log` rows, held in
 * `quarantined_at` and `quarantine_reason`; a row whose `quarantined_at` is NULL counts as live.
 * Callers name a change by one key string, which `splitKey` takes apart for a statement and
 * `keyOf` joins again from a row. What lists, counts, lifts or deletes rejected own changes
 * filters on the permission reasons, so rows quarantined for another reason stay untouched. The
 * transactional methods hand a coroutine body to the executor, and a shared pointer carries out
 * any result beyond success or failure.
 */
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"

#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/zavro_db.h"

#include <array>
#include <set>
#include <utility>

namespace zavro {

namespace {

// The two halves of a change key, bound as separate parameters because `change_log` keeps them in
// separate columns.
struct SplitKey
{
    std::string hlc;
    std::string documentId;
};

/// Splits at the first NUL; with `blankToo`, a key without NUL is split at its first blank. A key
/// whose separator comes first is skipped only where `rejectLeading` asks for it.
std::optional<SplitKey> splitKey(const std::string &key, bool blankToo, bool rejectLeading)
{
    // Only the first separator counts, so later ones stay in the document id. A blank is looked
    // for only when the key has no NUL at all: "a b", NUL, "c" gives the HLC "a b" and the
    // document "c", while "a b" alone gives "a" and "b" with `blankToo`.
    auto at = key.find('\0');
    if (at == std::string::npos && blankToo)
        at = key.find(' ');
    if (at == std::string::npos || (rejectLeading && at == 0))
        return std::nullopt;
    // A separator in last place is accepted: `at + 1` then equals the key's size, for which
    // `substr` returns an empty document id instead of throwing.
    return SplitKey{key.substr(0, at), key.substr(at + 1)};
}

// Inverse of `splitKey` for an HLC that holds no NUL. The separator is pushed as a character
// because appending the literal "\0" would stop at its terminator and add nothing.
std::string keyOf(const std::string &hlc, const std::string &documentId)
{
    std::string key = hlc;
    key.push_back('\0');
    key += documentId;
    return key;
}

/// " AND quarantine_reason IN (?, ?)" with the permission reasons appended to `args`.
std::string permissionReasonCondition(SqlArgs &args)
{
    // The placeholders are positional, so this text must follow every placeholder whose argument
    // is already in `args`, and arguments for later placeholders must be added after this call.
    std::string sql = " AND quarantine_reason IN (";
    for (std::size_t i = 0; i < permissionRejectionReasons.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        args.emplace_back(std::string{permissionRejectionReasons[i]});
    }
    return sql + ")";
}

Result<SqlValue> utcNowValue()
{
    return toSqlValue(dbUtcNow());
}

// Expects rows that select both `hlc` and `document_id`, and keeps their order. One column that
// does not read fails the whole list, so a caller never takes a partial list for a complete one.
Result<std::vector<std::string>> keysOf(const std::vector<SqlRow> &rows)
{
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const auto &row : rows) {
        auto hlc = readColumn<std::string>(row, "hlc", readSqlText);
        auto documentId = readColumn<std::string>(row, "document_id", readSqlText);
        if (!hlc)
            return hlc.failure();
        if (!documentId)
            return documentId.failure();
        keys.push_back(keyOf(hlc.value(), documentId.value()));
    }
    return keys;
}

} // namespace

QCoro::Task<Result<void>>
CrdtQuarantineDao::markChangesQuarantined(DbExecutor &ex, std::vector<std::string> keys,
                                          std::optional<std::string> reason)
{
    for (const auto &key : keys) {
        const auto split = splitKey(key, true, false);
        // A key that cannot be split is passed over without an error, and the keys after it are
        // still handled.
        if (!split)
            continue;
        // The time is taken anew for each key, so rows marked by one call may carry different
        // times.
        auto now = utcNowValue();
        if (!now)
            co_return now.failure();
        ColumnValues values{{"quarantined_at", now.value()}};
        // The reason column is left out of the update when none is given; binding NULL instead
        // would erase a stored reason.
        if (reason)
            values.push_back({"quarantine_reason", *reason});
        SqlArgs args{split->hlc, split->documentId};
        // Neither the node nor the present mark is tested, so a row that is already quarantined
        // gets the new time. The number of updated rows is not looked at: a key without a row
        // counts as success.
        auto updated = co_await ex.update(CrdtDao::changeLogDescription(), std::move(values),
                                          "hlc = ? AND document_id = ?", std::move(args));
        if (!updated)
            co_return updated.failure();
    }
    co_return Result<void>{};
}

QCoro::Task<Result<std::vector<std::string>>>
CrdtQuarantineDao::quarantineOwnChanges(DbExecutor &ex, std::vector<std::string> keys,
                                        std::string nodeId, std::string reason)
{
    if (keys.empty())
        co_return std::vector<std::string>{};
    // The body is moved into the executor, so the marked keys are collected in a vector that this
    // coroutine and the body share.
    auto marked = std::make_shared<std::vector<std::string>>();
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [keys = std::move(keys), nodeId = std::move(nodeId), reason = std::move(reason),
         marked](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        // Taken once before the loop, so all rows marked by this call carry the same time.
        auto now = utcNowValue();
        if (!now)
            co_return now.failure();
        for (const auto &key : keys) {
            const auto split = splitKey(key, false, true);
            if (!split)
                continue;
            ColumnValues values{{"quarantined_at", now.value()}, {"quarantine_reason", reason}};
            SqlArgs args{split->hlc, split->documentId, nodeId};
            // The condition on `quarantined_at` keeps the time and reason of an earlier mark. It
            // also handles duplicates: for the keys A, A the first update changes the row, the
            // second matches nothing, and A is reported once. Rows of other nodes never match.
            auto updated = co_await tx.update(
                CrdtDao::changeLogDescription(), std::move(values),
                "hlc = ? AND document_id = ? AND node_id = ? AND quarantined_at IS NULL",
                std::move(args));
            if (!updated)
                co_return updated.failure();
            // A key counts as marked only if a row changed. Unknown keys, rows of another node and
            // rows already quarantined are left out without an error.
            if (updated.value() > 0)
                marked->push_back(key);
        }
        co_return Result<void>{};
    };
    auto done = co_await ex.transaction<void>(std::move(body));
    // The collected keys are returned only after the transaction has succeeded; on failure the
    // caller gets the error and none of the keys gathered so far.
    if (!done)
        co_return done.failure();
    co_return std::vector<std::string>(*marked);
}

QCoro::Task<Result<void>> CrdtQuarantineDao::insertIngressQuarantinedChange(
    DbExecutor &ex, std::string documentId, std::string documentType, std::string hlc,
    std::string nodeId, std::string operation, std::optional<std::string> orgId)
{
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [documentId = std::move(documentId), documentType = std::move(documentType),
         hlc = std::move(hlc), nodeId = std::move(nodeId), operation = std::move(operation),
         orgId = std::move(orgId)](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        // Looks for the change in any state, live or quarantined, and under any node. A hit ends
        // the body with success before anything is written, so a change that did apply is not
        // turned into a quarantined one.
        std::string sql = "SELECT 1 FROM change_log WHERE hlc = ? AND document_id = ? LIMIT 1";
        SqlArgs args{hlc, documentId};
        auto existing = co_await tx.customSelect(std::move(sql), std::move(args));
        if (!existing)
            co_return existing.failure();
        if (!existing.value().empty())
            co_return Result<void>{};
        auto now = utcNowValue();
        if (!now)
            co_return now.failure();
        ColumnValues row{{"hlc", hlc},
                         {"node_id", nodeId},
                         {"document_id", documentId},
                         {"document_type", documentType},
                         {"operation", operation}};
        // Without an organisation the column is not named in the insert at all, so the row takes
        // the column's default.
        if (orgId)
            row.push_back({"org_id", *orgId});
        row.push_back({"quarantined_at", now.value()});
        row.push_back({"quarantine_reason", std::string{ingressApplyFailedReason}});
        auto inserted = co_await tx.insert(CrdtDao::changeLogDescription(), std::move(row),
                                           InsertMode::InsertOrIgnore);
        if (!inserted)
            co_return inserted.failure();
        co_return Result<void>{};
    };
    co_return co_await ex.transaction<void>(std::move(body));
}

QCoro::Task<Result<std::vector<std::string>>> CrdtQuarantineDao::getQuarantinedKeys(DbExecutor &ex)
{
    // Takes rows of every node and every reason, unlike the queries for rejected own changes
    // below.
    std::string sql = "SELECT hlc, document_id FROM change_log WHERE quarantined_at IS NOT NULL";
    auto rows = co_await ex.customSelect(std::move(sql));
    if (!rows)
        co_return rows.failure();
    co_return keysOf(rows.value());
}

QCoro::Task<Result<std::vector<std::string>>>
CrdtQuarantineDao::rejectedOwnChangeKeys(DbExecutor &ex, std::string nodeId)
{
    SqlArgs args{std::move(nodeId)};
    // `args` starts with the node id for the first placeholder; building this text appends the
    // reasons behind it. The text must therefore be complete before `args` is moved into the
    // query.
    std::string sql = "SELECT hlc, document_id FROM change_log WHERE node_id = ? AND "
                      "quarantined_at IS NOT NULL" +
                      permissionReasonCondition(args) + " ORDER BY id";
    auto rows = co_await ex.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    co_return keysOf(rows.value());
}

QCoro::Task<Result<std::int64_t>> CrdtQuarantineDao::countRejectedOwnChanges(DbExecutor &ex,
                                                                             std::string nodeId)
{
    SqlArgs args{std::move(nodeId)};
    std::string sql = "SELECT COUNT(id) AS rejected FROM change_log WHERE node_id = ? AND "
                      "quarantined_at IS NOT NULL" +
                      permissionReasonCondition(args);
    auto rows = co_await ex.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    // `front()` needs no check for an empty result: COUNT without GROUP BY yields exactly one row,
    // holding 0 when nothing matches.
    co_return readColumn<std::int64_t>(rows.value().front(), "rejected", readSqlInteger);
}

Stream<std::vector<RejectedOwnDocument>>
CrdtQuarantineDao::watchRejectedOwnDocuments(std::string nodeId)
{
    // Gives one row per document and type. If a document has rejected rows with id 4 for
    // "forbidden_org" and id 9 for "sync_write_forbidden", the result is `rejected` 2, `last_id` 9
    // and the reason "sync_write_forbidden", the greater text. The subquery ignores the node, so a
    // live change from another device also sets `has_accepted`. `last_id` serves only the
    // ordering.
    std::string sql =
        "SELECT r.document_id AS document_id, r.document_type AS document_type, "
        "MAX(r.quarantine_reason) AS reason, COUNT(*) AS rejected, MAX(r.id) AS last_id, "
        "EXISTS (SELECT 1 FROM change_log a WHERE a.document_id = r.document_id AND "
        "a.quarantined_at IS NULL) AS has_accepted FROM change_log r WHERE r.node_id = ? AND "
        "r.quarantined_at IS NOT NULL AND r.quarantine_reason IN (";
    SqlArgs args{std::move(nodeId)};
    // Binds the reasons after the node id, matching the order of the placeholders. The list is
    // built here because the column carries the alias `r` and more SQL follows the closing
    // parenthesis.
    for (std::size_t i = 0; i < permissionRejectionReasons.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        args.emplace_back(std::string{permissionRejectionReasons[i]});
    }
    sql += ") GROUP BY r.document_id, r.document_type ORDER BY last_id DESC";
    // The outer query and its subquery both read only `change_log`, so this one table is enough as
    // the watch key. A join with another table would need that table in the set too.
    return m_crdt.db().watch<RejectedOwnDocument>(
        std::move(sql), std::move(args), TableSet{"change_log"},
        [](const SqlRow &row) -> Result<RejectedOwnDocument> {
            RejectedOwnDocument record;
            std::int64_t accepted = 0;
            auto read = RowReader(row)
                            .text(record.documentId, "document_id")
                            .text(record.documentType, "document_type")
                            .text(record.reason, "reason")
                            .integer(record.rejectedChanges, "rejected")
                            .integer(accepted, "has_accepted")
                            .finish(0);
            if (!read)
                return read.failure();
            // EXISTS yields an integer, 0 or 1, which is why it is read into `accepted` first and
            // turned into a flag here.
            record.hasAcceptedChanges = accepted != 0;
            return record;
        });
}

QCoro::Task<Result<void>> CrdtQuarantineDao::liftRejectedOwnChanges(DbExecutor &ex,
                                                                    std::vector<std::string> keys,
                                                                    std::string nodeId)
{
    if (keys.empty())
        co_return Result<void>{};
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [keys = std::move(keys),
         nodeId = std::move(nodeId)](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        for (const auto &key : keys) {
            const auto split = splitKey(key, false, true);
            if (!split)
                continue;
            // Both columns are cleared together, so the row counts as live again and no old reason
            // is left on it.
            ColumnValues values{{"quarantined_at", SqlNull{}}, {"quarantine_reason", SqlNull{}}};
            SqlArgs args{split->hlc, split->documentId, nodeId};
            // The three arguments above fill the first three placeholders and the call appends the
            // reasons. The reason filter keeps a row marked "ingress_apply_failed" quarantined
            // even if its key is passed in.
            std::string where =
                "hlc = ? AND document_id = ? AND node_id = ?" + permissionReasonCondition(args);
            auto updated = co_await tx.update(CrdtDao::changeLogDescription(), std::move(values),
                                              std::move(where), std::move(args));
            if (!updated)
                co_return updated.failure();
        }
        co_return Result<void>{};
    };
    co_return co_await ex.transaction<void>(std::move(body));
}

QCoro::Task<Result<RejectedDiscard>>
CrdtQuarantineDao::discardRejectedOwnChanges(DbExecutor &ex, std::string documentId,
                                             std::string nodeId)
{
    // Starts as `none` and is changed only once the body has settled on a rebuild or a removal, so
    // the early return for zero deleted rows needs no assignment.
    auto outcome = std::make_shared<RejectedDiscard>(RejectedDiscard::none);
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [documentId = std::move(documentId), nodeId = std::move(nodeId),
         outcome](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        SqlArgs args{documentId, nodeId};
        std::string where = "document_id = ? AND node_id = ? AND quarantined_at IS NOT NULL" +
                            permissionReasonCondition(args);
        auto deleted = co_await tx.deleteWhere(CrdtDao::changeLogDescription(), std::move(where),
                                               std::move(args));
        if (!deleted)
            co_return deleted.failure();
        // Without this return, a document that had nothing to discard would go on to the checks
        // below and could be removed.
        if (deleted.value() == 0)
            co_return Result<void>{};
        // Must run after the delete, so that it sees only what is left. Rows of any node and any
        // state count: if two rejected own rows were deleted and one row of another node remains,
        // even a quarantined one, the outcome is `rebuild`.
        std::string remainingSql = "SELECT 1 FROM change_log WHERE document_id = ? LIMIT 1";
        SqlArgs remainingArgs{documentId};
        auto remaining =
            co_await tx.customSelect(std::move(remainingSql), std::move(remainingArgs));
        if (!remaining)
            co_return remaining.failure();
        // A document an installed baseline delivered has no log of what the baseline covers:
        // removing it would drop the organisation's shared state, so it is rebuilt from the
        // baseline's state instead.
        std::string baselineSql =
            "SELECT 1 FROM crdt_snapshot_documents d JOIN crdt_snapshot_generations g ON "
            "g.id = d.generation_id WHERE d.document_id = ? AND g.status = 'ready' LIMIT 1";
        SqlArgs baselineArgs{documentId};
        auto baseline = co_await tx.customSelect(std::move(baselineSql), std::move(baselineArgs));
        if (!baseline)
            co_return baseline.failure();
        if (!remaining.value().empty() || !baseline.value().empty()) {
            *outcome = RejectedDiscard::rebuild;
            co_return Result<void>{};
        }
        // Reached only when no log row and no ready baseline hold the document. Its tag and player
        // rows go first, then the `documents` row, all in the transaction that deleted the
        // changes.
        const std::array<const TableDescription *, 2> children{
            &CrdtDao::documentTagDescription(), &CrdtDao::documentPlayerDescription()};
        for (const TableDescription *table : children) {
            SqlArgs childArgs{documentId};
            auto removed = co_await tx.deleteWhere(*table, "document_id = ?", std::move(childArgs));
            if (!removed)
                co_return removed.failure();
        }
        SqlArgs rowArgs{documentId};
        auto removed =
            co_await tx.deleteWhere(CrdtDao::documentDescription(), "id = ?", std::move(rowArgs));
        if (!removed)
            co_return removed.failure();
        *outcome = RejectedDiscard::removed;
        co_return Result<void>{};
    };
    auto done = co_await ex.transaction<void>(std::move(body));
    if (!done)
        co_return done.failure();
    // Copies the value out of the shared state, and only after the transaction succeeded, so an
    // outcome set by a failed body is not reported.
    co_return RejectedDiscard(*outcome);
}

} // namespace zavro
