/*
 * Defines the one process-wide links object, built on its first use.
 */
#include "battle/characters/CharacterLinks.h"

#include "platform/core/World.h"

namespace cb {

CharacterLinks& CharacterLinks::Installed() {
    static CharacterLinks links;
    return links;
}

}  // namespace cb
