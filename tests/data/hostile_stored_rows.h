#pragma once

#include "crdt/document/crdt_document.h"
#include "crdt/operations/crdt_operation.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zavro::test {

// Rows as an older release stored them before the store kept to its readers' limits: written with
// raw SQL into the store's file, past what today's writers let through.

/// A text past the string length a reader takes (1 MiB).
inline std::string oversizedTitle()
{
    return std::string(std::size_t{2} << 20, 'x');
}

/// Arrays nested 300 deep, past the depth a reader takes (256); built without recursion.
inline nlohmann::ordered_json overdeepValue()
{
    nlohmann::ordered_json value = nlohmann::ordered_json::array();
    for (int i = 1; i < 300; ++i) {
        nlohmann::ordered_json outer = nlohmann::ordered_json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

/// The logged text of setting `field` to `value` at `hlc`, as every release writes it.
inline std::string fieldSetText(const std::string &field, nlohmann::ordered_json value,
                                const Hlc &hlc)
{
    return CrdtOperation(FieldSetOperation{field, JsonValue(std::move(value)), hlc}).toJsonText();
}

/// One change-log row, written as it stands.
inline void storeRawChange(ZavroDb &db, const Hlc &hlc, const std::string &documentId,
                           const std::string &operation,
                           const std::optional<std::string> &orgId = std::nullopt,
                           const std::string &documentType = "session")
{
    const auto stored = runTask(db.customStatement(
        "INSERT INTO change_log (hlc, node_id, document_id, document_type, operation, org_id) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {hlc.toString(), hlc.nodeId, documentId, documentType, operation,
         orgId ? SqlValue{*orgId} : SqlValue{SqlNull{}}}));
    ASSERT_TRUE(stored.ok()) << stored.failure().toString();
}

/// The operation of a logged change, rewritten as it stands.
inline void storeRawOperation(ZavroDb &db, const Hlc &hlc, const std::string &documentId,
                              const std::string &operation)
{
    const auto stored = runTask(
        db.customStatement("UPDATE change_log SET operation = ? WHERE hlc = ? AND document_id = ?",
                           {operation, hlc.toString(), documentId}));
    ASSERT_TRUE(stored.ok()) << stored.failure().toString();
}

/// The stored state of a document that has a row, written as it stands.
inline void storeRawState(ZavroDb &db, const CrdtDocument &state)
{
    const auto stored = runTask(db.customStatement(
        "UPDATE documents SET crdt_state = ? WHERE id = ?", {state.toJsonText(true), state.id}));
    ASSERT_TRUE(stored.ok()) << stored.failure().toString();
}

} // namespace zavro::test
