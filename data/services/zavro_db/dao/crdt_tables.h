#pragma once

#include "data/services/zavro_db/table_description.h"

namespace zavro {

/// The descriptions of the CRDT tables the typed layer writes through. Each is built from the
/// table's declaration on first use and kept for the process; the reference stays valid.
class CrdtTables
{
public:
    static const TableDescription &document();
    static const TableDescription &documentTag();
    static const TableDescription &documentPlayer();
    static const TableDescription &changeLog();
    static const TableDescription &hlcState();
    static const TableDescription &syncPeer();
    static const TableDescription &syncHole();
};

} // namespace zavro
