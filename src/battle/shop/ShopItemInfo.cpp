/*
 * Turns an offer's kind into constant text for log messages, with a fallback for values outside
 * the enum.
 */
#include "battle/shop/ShopItemInfo.h"

namespace cb {

const char* ShopItemEnumName(ShopItemEnum kind) {
    switch (kind) {
        case ShopItemEnum::WEAPON:
            return "WEAPON";
        case ShopItemEnum::PASSIVE:
            return "PASSIVE";
        case ShopItemEnum::SLOT:
            return "SLOT";
    }
    return "UNKNOWN";
}

}  // namespace cb
