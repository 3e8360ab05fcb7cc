// The shop tests' battle fixture (a data manager over the game's tables, a battle manager, the hero
// with its weapon store and the battle shop bound into them), built into this test binary too so
// the player's choices run against the real shop and slot row.
#include "battle/shop/ShopFixture.cpp"
