/*
 * Holds the one slot table, made empty on first use.
 */
#include "ui/framework/ScreenHost.h"

namespace cb {

ScreenHost& ScreenHost::Installed() {
    static ScreenHost host;
    return host;
}

}  // namespace cb
