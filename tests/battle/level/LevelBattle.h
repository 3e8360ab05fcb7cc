// The level tests' battle: the game manager (its start-up not run) with the constants, a data
// manager over the given tables (inline ones by default; a test may give tables the data manager
// refuses), templates from an inline map falling back to the game's content/templates, scenes and
// tile maps from content/, and a battle manager on its own object unless the test's scene brings
// its own. Physics is switched on by the tests that need it (BattleWorld::EnablePhysics).
#pragma once

#include <filesystem>

#include "config/ConfigLoader.h"
#include "support/BattleWorld.h"
#include "support/ContentSources.h"

namespace cb::test {

inline BattleSetup LevelBattle(const TableTextProvider& tables, int32_t mapId = 1, bool level = true) {
    BattleSetup s;
    s.contentTemplates = true;
    s.contentScenes = true;
    s.tables = tables;
    s.tablesMustLoad = false;
    s.mapId = mapId;
    s.level = level;
    return s;
}

inline BattleSetup LevelBattle(const BattleTables& tables = BattleTables(), int32_t mapId = 1) {
    return LevelBattle(tables.Provider(), mapId);
}

// The game's own tables, read from content/tables as the data manager asks for them.
inline TableTextProvider ContentFolderTables() {
    return FolderTableProvider((ContentFolder() / "tables").string());
}

}  // namespace cb::test
