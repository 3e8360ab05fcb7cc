// The snap carousel over a real horizontal scroll view: item positions, the glide's speed, which
// item a release selects, the coasting check's speed limit and once-per-frame rule, and a real
// drag through the UI driver that ends on an item.
#include "ui/framework/AutoAdsorbScroll.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/HeroGameManager.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "ui/framework/UiFrameworkFixture.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

class Carousel : public ::testing::Test {
protected:
    Carousel() {
        GameObject* gmObj = w.engine.world.CreateObject("HeroGameManager");
        gmObj->SetActive(false);  // its start-up does not run
        game = gmObj->AddComponent<HeroGameManager>();
        game->SelectMapIndex = 0;
    }
    // A 600-unit view over `items` items 500 units apart: the content is 600 + 500 × (items − 1)
    // wide, so the scrollable distance is 500 units per item spacing. `hidden` more items are
    // inactive, and each item has a child of its own.
    AutoAdsorbScroll* Build(int items, int hidden = 0) {
        GameObject* scroll = w.engine.world.CreateBuildingObject("Scroll", w.canvas());
        RectTransform* sr = scroll->AddComponent<RectTransform>();
        sr->sizeDelta = {600, 400};
        scroll->AddComponent<UiImage>()->color = {0, 0, 0, 0.2f};
        view = scroll->AddComponent<ScrollView>();
        view->horizontal = true;
        view->vertical = false;
        carousel = scroll->AddComponent<AutoAdsorbScroll>();
        GameObject* contentObj = w.engine.world.CreateBuildingObject("Content", &scroll->transform());
        RectTransform* cr = contentObj->AddComponent<RectTransform>();
        cr->anchorMin = {0, 0};
        cr->anchorMax = {0, 1};
        cr->pivot = {0, 0.5f};
        cr->sizeDelta = {600.0f + 500.0f * static_cast<float>(std::max(items - 1, 0)), 0};
        for (int i = 0; i < items + hidden; ++i) {
            GameObject* item =
                w.engine.world.CreateBuildingObject("Item" + std::to_string(i), &contentObj->transform());
            RectTransform* ir = item->AddComponent<RectTransform>();
            ir->anchorMin = ir->anchorMax = {0, 0.5f};
            ir->anchoredPosition = {300.0f + 500.0f * static_cast<float>(i), 0};
            ir->sizeDelta = {400, 300};
            item->AddComponent<UiImage>()->raycastTarget = false;
            w.engine.world.CreateBuildingObject("Label", &item->transform())->AddComponent<RectTransform>();
            if (i >= items) item->SetActive(false);
        }
        view->content = Ref<RectTransform>(cr);
        w.engine.world.FinishBuilding(scroll);
        carousel->UIShow = [this](int index) { shown.push_back(index); };
        carousel->UIHide = [this] { ++hides; };
        w.Frames(1);
        return carousel;
    }
    float pos() const { return view->horizontalNormalizedPosition(); }
    // Leaves the content at `p` as a drag would, then lets go in the next frame.
    void DragTo(float p) {
        carousel->OnBeginDrag(PointerEventData{});
        view->SetHorizontalNormalizedPosition(p);
        w.Frames(1);
        carousel->OnEndDrag(PointerEventData{});
    }

    UiFrameworkWorld w;
    HeroGameManager* game = nullptr;
    ScrollView* view = nullptr;
    AutoAdsorbScroll* carousel = nullptr;
    std::vector<int> shown;
    int hides = 0;
};

TEST_F(Carousel, FiveItemsSitAtQuartersAndAGlideRunsAt0833PerSecond) {
    Build(5);
    carousel->Init();
    EXPECT_EQ(carousel->itemCount, 5);
    EXPECT_EQ(carousel->eachItemPosRatio, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_FLOAT_EQ(carousel->scrollTotalWidth, 2000);
    EXPECT_NEAR(carousel->adsorbSpeed, 0.125 / 0.15, 1e-6);
    EXPECT_EQ(carousel->triggerSpeed, 500.0f);
    EXPECT_EQ(carousel->adsorbTime, 0.15f);

    carousel->Init();
    EXPECT_EQ(carousel->eachItemPosRatio, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}))
        << "rebuilt, not extended";
    EXPECT_EQ(view->onValueChanged.listenerCount(), 1u) << "the check replaces the handlers";
}

TEST_F(Carousel, OnlyActiveDirectChildrenAreItems) {
    struct Case {
        int items, hidden;
        std::vector<float> ratios;
        float speed;
    };
    const Case cases[] = {
        {0, 1, {}, 0}, {1, 0, {0}, 0}, {2, 3, {0, 1}, 0.5f / 0.15f}, {3, 1, {0, 0.5f, 1}, 0.25f / 0.15f}};
    for (const Case& c : cases) {
        AutoAdsorbScroll* s = Build(c.items, c.hidden);
        s->Init();
        EXPECT_EQ(s->itemCount, c.items) << c.items << " items";
        EXPECT_EQ(s->eachItemPosRatio, c.ratios) << c.items << " items";
        EXPECT_NEAR(s->adsorbSpeed, c.speed, 1e-5) << c.items << " items";
    }
}

TEST_F(Carousel, InitJumpsToTheSelectedStageWithoutGlideOrShow) {
    Build(5);
    game->SelectMapIndex = 3;
    carousel->Init();
    EXPECT_EQ(carousel->CurSelectedIndex(), 3);
    EXPECT_FLOAT_EQ(pos(), 0.75f);
    w.Frames(5);
    EXPECT_FLOAT_EQ(pos(), 0.75f);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(carousel->autoAdsorb);

    for (int outside : {5, -1}) {
        view->SetHorizontalNormalizedPosition(0.1f);
        game->SelectMapIndex = outside;
        carousel->Init();
        EXPECT_EQ(carousel->CurSelectedIndex(), outside);
        EXPECT_FLOAT_EQ(pos(), 0.1f) << "no jump for index " << outside;
    }
}

TEST_F(Carousel, ReleasingAt06SelectsTheMiddleItemAndGlidesThere) {
    Build(5);
    carousel->Init();
    DragTo(0.6f);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(carousel->CurSelectedIndex(), 2);
    EXPECT_TRUE(carousel->autoAdsorb);
    EXPECT_FALSE(carousel->inertiaRuning);
    // 0.1 to go at 0.833 per second: seven frames of 1/60 s, landing on the eighth.
    const double speed = 0.125 / 0.15;
    for (int frame = 1; frame <= 7; ++frame) {
        w.Frames(1);
        EXPECT_NEAR(pos(), 0.6 - speed * frame / 60.0, 1e-5) << "frame " << frame;
        EXPECT_TRUE(shown.empty()) << "frame " << frame;
    }
    w.Frames(1);
    EXPECT_EQ(pos(), 0.5f);
    EXPECT_EQ(shown, std::vector<int>{2});
    EXPECT_FALSE(carousel->autoAdsorb);
    w.Frames(3);
    EXPECT_EQ(shown, std::vector<int>{2});
}

TEST_F(Carousel, AReleaseHalfwaySelectsTheLeftItem) {
    Build(5);
    carousel->Init();
    for (auto [at, want] :
         {std::pair{0.375f, 1}, std::pair{0.625f, 2}, std::pair{0.126f, 1}, std::pair{0.0f, 0}}) {
        DragTo(at);
        EXPECT_EQ(carousel->CurSelectedIndex(), want) << "released at " << at;
        w.Frames(20);
        EXPECT_EQ(pos(), carousel->eachItemPosRatio[want]) << "released at " << at;
    }
}

TEST_F(Carousel, AFastReleaseCoastsUntilTheSpeedFallsTo500AndChecksOncePerFrame) {
    Build(5);
    carousel->Init();
    carousel->OnBeginDrag(PointerEventData{});
    view->SetHorizontalNormalizedPosition(0.2f);  // checked: lastPosR = 0.2
    view->SetHorizontalNormalizedPosition(0.3f);  // same frame: not checked again
    EXPECT_FLOAT_EQ(carousel->lastPosR, 0.2f);
    w.Frames(1);
    // Let go while the content still runs: 0.1 (200 units) since the last check, in one frame.
    view->velocity = {-3000, 0};
    carousel->OnEndDrag(PointerEventData{});
    EXPECT_EQ(carousel->CurSelectedIndex(), -1);
    EXPECT_TRUE(carousel->inertiaRuning);
    EXPECT_FLOAT_EQ(carousel->lastPosR, 0.3f);

    // The view coasts and slows; the first frame whose step is at most 500 units per second picks
    // the item nearest to where the content is then.
    int frames = 0;
    float lastStep = 0;  // units per second
    for (; frames < 600 && carousel->CurSelectedIndex() < 0; ++frames) {
        const float before = pos();
        w.Frames(1);
        lastStep = 2000 * (pos() - before) * 60;
        if (carousel->CurSelectedIndex() < 0) {
            EXPECT_GT(lastStep, 500) << "frame " << frames;
        }
    }
    ASSERT_GE(carousel->CurSelectedIndex(), 0);
    EXPECT_LE(lastStep, 500) << "selected only once the step is slow enough";
    EXPECT_GT(lastStep, 400) << "and on the first such step";
    EXPECT_GT(frames, 5);
    const float at = pos();  // where the check saw it: the glide moves from the next frame on
    int nearest = 0;
    for (int i = 1; i < 5; ++i) {
        if (std::fabs(carousel->eachItemPosRatio[i] - at) <
            std::fabs(carousel->eachItemPosRatio[nearest] - at))
            nearest = i;
    }
    EXPECT_EQ(view->velocity.x, 0.0f) << "the glide takes over from the view's own coasting";
    w.Frames(30);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(pos(), carousel->eachItemPosRatio[shown[0]]);
    EXPECT_EQ(shown[0], nearest) << "the item nearest to the slow step";
}

TEST_F(Carousel, AContentThatStopsAtAnEndStillGlides) {
    Build(5);
    carousel->Init();
    DragTo(0.9f);  // slow: glides to the last item
    w.Frames(20);
    ASSERT_EQ(shown, std::vector<int>{4});
    // A fling into the right end: the view stops there at once.
    carousel->OnBeginDrag(PointerEventData{});
    view->SetHorizontalNormalizedPosition(0.5f);
    w.Frames(1);
    view->SetHorizontalNormalizedPosition(1.0f);
    view->velocity = {-20000, 0};
    carousel->OnEndDrag(PointerEventData{});
    w.Frames(3);
    EXPECT_EQ(carousel->CurSelectedIndex(), 4);
    EXPECT_EQ(shown, (std::vector<int>{4, 4}));
}

TEST_F(Carousel, ANewDragDuringAGlideStartsOver) {
    Build(5);
    carousel->Init();
    DragTo(0.6f);
    w.Frames(2);
    ASSERT_TRUE(carousel->autoAdsorb);
    carousel->OnBeginDrag(PointerEventData{});
    EXPECT_EQ(hides, 2);
    EXPECT_EQ(carousel->CurSelectedIndex(), -1);
    EXPECT_FALSE(carousel->autoAdsorb);
    const float held = pos();
    w.Frames(5);
    EXPECT_EQ(pos(), held);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Carousel, ASingleItemLandsAtOnce) {
    Build(1);
    carousel->Init();
    DragTo(0);
    EXPECT_EQ(carousel->CurSelectedIndex(), 0);
    w.Frames(1);
    EXPECT_EQ(shown, std::vector<int>{0});
}

TEST_F(Carousel, ARealDragEndsOnAnItem) {
    Build(5);
    carousel->Init();
    GameObject* item = &view->content->transform().children()[0]->gameObject();
    w.ui->Layout();
    ASSERT_TRUE(w.driver->DragBy(view->gameObject(), {-900, 0}));
    for (int i = 0; i < 600 && shown.empty(); ++i) w.Frames(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(hides, 1);
    const int index = shown[0];
    EXPECT_GT(index, 0);
    EXPECT_EQ(pos(), carousel->eachItemPosRatio[index]);
    EXPECT_EQ(carousel->CurSelectedIndex(), index);
    (void)item;
}

}  // namespace
}  // namespace cb
