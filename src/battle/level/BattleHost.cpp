/*
 * Holds the one BattleHost, constructed on the first call.
 */
#include "battle/level/BattleHost.h"

namespace cb {

BattleHost& BattleHost::Installed() {
    static BattleHost host;
    return host;
}

}  // namespace cb
