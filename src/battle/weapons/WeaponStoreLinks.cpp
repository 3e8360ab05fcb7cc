#include "battle/weapons/WeaponStoreLinks.h"

namespace cb {

WeaponStoreLinks& WeaponStoreLinks::Get() {
    static WeaponStoreLinks links;
    return links;
}

void WeaponStoreLinks::Reset() {
    Get() = WeaponStoreLinks{};
}

}  // namespace cb
