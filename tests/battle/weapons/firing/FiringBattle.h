// The firing tests' battle: the game's own tables (each test may edit rows before the world is
// built), templates from content/templates (plus inline ones), physics with the game's layers,
// the weapon store on every combatant, sounds and skill animations written down, and a battle
// manager beside the weapon test mode whose level is a plain 40 × 60 open grid with its "Enemies"
// container and the hero's check point at (20, 20). The battle runs (state Running, an endless
// wave) on stage 0, so the hero gets no extra starting slots, and it starts two seconds into the
// game, so no cool-down still counts from the start of the program.
#pragma once

#include "support/BattleWorld.h"

namespace cb::test {

// The game's tables with the hero's starting row emptied: each test builds the row it needs.
inline BattleTables FiringTables() {
    BattleTables t = BattleTables::Content();
    t.Row("Player", 1)["WeaponSlot"] = "";
    t.Row("Player", 1)["Weapon"] = "";
    return t;
}

inline BattleSetup FiringBattle(const BattleTables& tables = FiringTables()) {
    BattleSetup s;
    s.seed = 12345;
    s.physics = true;
    s.weaponStore = true;
    s.recordPresentation = true;
    s.contentTemplates = true;
    s.tables = tables.Provider();
    s.level = true;
    s.weaponTestMode = true;
    s.arena = OpenArena{};
    s.levelId = 0;
    s.state = LevelStates::Running;
    s.waveSeconds = 1e9f;
    s.warmUpFrames = 120;
    return s;
}

}  // namespace cb::test
