#include "battle/characters/CharacterLinks.h"

namespace cb {

CharacterLinks& CharacterLinks::Get() {
    static CharacterLinks links;
    return links;
}

void CharacterLinks::Reset() {
    Get() = CharacterLinks{};
}

}  // namespace cb
