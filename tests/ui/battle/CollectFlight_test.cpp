// The gold collected at a wave's end in a real battle with its screen (headless frames): each item
// flies to where the crystal box button is drawn and lands on its rectangle, also when the button
// moves while the gold is on its way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/HeroGameManager.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/DropItem.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "record/LevelRecord.h"
#include "ui/battle/PrepareBattle.h"

namespace cb {
namespace {

using test::PrepareBattle;

struct FlightCase {
    const char* name;
    Vec2 moveBy;  // canvas units the button moves once the gold is on its way
};

class CollectFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(CollectFlight, TheGoldLandsOnTheCrystalBoxButtonWhereItIsDrawn) {
    const FlightCase& c = GetParam();
    PrepareBattle w;
    ASSERT_NE(w.screen, nullptr);
    // Every item gets the time to arrive before the left-overs are cleared.
    if (HeroGameManager* game = HeroGameManager::Instance())
        if (Const* k = game->_const.Get()) k->WAIT_FOR_COLLECT_COMPLATE_SEC = 5;
    GameObject* button = w.screen->CollectBtn.Get();
    ASSERT_NE(button, nullptr);
    Canvas* canvas = RectTransform::Of(*button)->canvas();
    ASSERT_NE(canvas, nullptr);
    const Vec3 hero = w.level->_character->transform().position();
    std::vector<DropItem*> items;
    for (Vec3 at : {Vec3(-4, 6, 0), Vec3(5, -7, 0), Vec3(3, 3, 0)}) {
        // A monster's drop is drawn at random (the fixture's seed): the draws are kept until gold.
        DropItem* item = nullptr;
        for (int i = 0; i < 100 && !item; ++i) {
            DropItem* d = w.level->CreateDropItem(6);
            if (d && d->_data.Type == static_cast<int64_t>(DropItemType::GOLD))
                item = d;
            else if (d)
                w.level->RecoveryDropItem(*d);
        }
        ASSERT_NE(item, nullptr);
        item->Init(hero + at);
        items.push_back(item);
    }
    HeroGameEvents::Trigger(HeroGameEventTypes::CollectGold);  // the wave's end
    for (int i = 0; i < 600 && !items[0]->_isCollecting; ++i) w.Frames(1);
    ASSERT_TRUE(items[0]->_isCollecting);
    w.Frames(3);
    RectTransform::Of(*button)->anchoredPosition += c.moveBy;
    std::vector<Vec3> last(items.size());
    for (int i = 0; i < 600; ++i) {
        bool flying = false;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k]->gameObject().activeSelf()) {
                flying = true;
                last[k] = items[k]->transform().position();
            }
        if (!flying) break;
        w.Frames(1);
    }
    LevelRecord* record = HeroLevelManager::CurrentLevelRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_GT(record->goldStore, 0) << "the gold arrived, not cleared on the way";
    const UiRect drawn = RectTransform::Of(*button)->CanvasBounds();
    for (size_t k = 0; k < items.size(); ++k) {
        EXPECT_FALSE(items[k]->gameObject().activeSelf()) << "item " << k;
        const Vec2 at = w.level->WorldToCanvasPoint(last[k], *canvas);
        EXPECT_TRUE(drawn.Contains(at))
            << "item " << k << " landed at (" << at.x << ", " << at.y << "), the button is drawn at ("
            << drawn.x << ", " << drawn.y << ") size " << drawn.width << " x " << drawn.height;
        EXPECT_LT(Vec2::Distance(at, drawn.center()), 8.0f) << "item " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CollectFlight,
                         ::testing::Values(FlightCase{"WhereItStands", {0, 0}},
                                           FlightCase{"AfterTheButtonMoved", {-420, 260}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cb
