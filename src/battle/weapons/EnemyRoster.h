// The combatants under the battle's enemies node, in child order, each with its character
// component looked up once. Target searches walk this list instead of asking every child for its
// components on every shot; it is rebuilt only when the node's children change.
#pragma once

#include <cstdint>
#include <vector>

namespace cb {

class HeroCharacter;
class Transform;

class EnemyRoster {
public:
    struct Entry {
        Transform* child = nullptr;
        HeroCharacter* character = nullptr;  // null for a child without one (looked up again)
    };

    // The entries of `enemiesRoot`'s children as they stand now. Valid until those children change.
    static const std::vector<Entry>& Of(Transform& enemiesRoot);
    // The character of an entry (a late-added component is found too), or null.
    static HeroCharacter* CharacterOf(const Entry& entry) {
        return entry.character ? entry.character : LateCharacterOf(entry);
    }

private:
    static HeroCharacter* LateCharacterOf(const Entry& entry);
};

}  // namespace cb
