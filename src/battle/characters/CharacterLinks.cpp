#include "battle/characters/CharacterLinks.h"

#include "platform/core/World.h"

namespace cb {

namespace {

// A world's links, copied from the installed ones when the world first asks.
struct WorldCharacterLinks {
    CharacterLinks links = CharacterLinks::Installed();
};

}  // namespace

CharacterLinks& CharacterLinks::Of(World& world) {
    return world.Context<WorldCharacterLinks>().links;
}

CharacterLinks& CharacterLinks::Installed() {
    static CharacterLinks links;
    return links;
}

}  // namespace cb
