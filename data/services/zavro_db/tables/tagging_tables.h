#pragma once

#include "data/services/zavro_db/tables/table_definition.h"

namespace zavro {

/// Tag definitions, period templates and the tagging board's focus per team.
extern const TableDefinition sceneTagDefinitionTable;
extern const TableDefinition periodTemplateTable;
extern const TableDefinition taggingFocusTable;

} // namespace zavro
