// The combatants under the battle's enemies node, in child order, each with its character
// component and its aim node looked up once. Target searches walk this one flat list instead of
// asking every child for its components on every shot; it is rebuilt only when the node's
// children change, and an entry's aim node is looked up again only when that child's own children
// change. Positions, deaths and Uniques are read live, so a search sees every move and every
// death up to the moment it runs; the searches test the distance first and look at a character
// only when it could change the answer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

class HeroCharacter;
class Transform;

class EnemyRoster {
public:
    struct Entry {
        Transform* child = nullptr;
        HeroCharacter* character = nullptr;  // null for a child without one (looked up again)
        // The character's DamageNode() as it stood while `child` had `aimChildren` as its children
        // version; null until worked out (and always for an entry without a character).
        Transform* aim = nullptr;
        uint32_t aimChildren = 0;
    };

    // The entries of `enemiesRoot`'s children as they stand now. Valid until those children change.
    static const std::vector<Entry>& Of(Transform& enemiesRoot);
    // The character of an entry (a late-added component is found too), or null.
    static HeroCharacter* CharacterOf(const Entry& entry) {
        return entry.character ? entry.character : LateCharacterOf(entry);
    }

    // The emitters' search: among the living characters other than the one with Unique `unique`,
    // the first in roster order whose aim node is within `range` of `start`; then each later one
    // whose aim node is nearer to `start` than the chosen one's is to `owner` takes its place.
    // Answers the chosen aim node, or null.
    static Transform* EmitterTarget(Transform& enemiesRoot, Vec2 start, Vec2 owner, float range,
                                    int64_t unique);
    // The bouncing bullets' search: the child nearest to `from` among those whose character has a
    // Unique other than `unique` (living or not; the first of equals), or null.
    static Transform* NearestOther(Transform& enemiesRoot, Vec2 from, int64_t unique);

private:
    static HeroCharacter* LateCharacterOf(const Entry& entry);
    static std::vector<Entry>& Entries(Transform& enemiesRoot);
};

}  // namespace cb
