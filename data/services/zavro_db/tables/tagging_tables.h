#pragma once

#include "data/services/zavro_db/tables/table_spec.h"

namespace zavro {

/// Tag definitions, period templates and the tagging board's focus per team.
extern const TableSpec sceneTagDefinitionTable;
extern const TableSpec periodTemplateTable;
extern const TableSpec taggingFocusTable;

} // namespace zavro
