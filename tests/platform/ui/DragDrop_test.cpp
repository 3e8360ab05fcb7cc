// Dragging UI nodes over drop targets with the UI driver: contact tables for overlapping targets,
// a drop back on its own slot and a drop into empty space; the node goes back where it was.
#include "platform/ui/UiDragDrop.h"

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiDriver.h"

namespace cb {
namespace {

class DragDrop : public uitest::UiScene {
protected:
    DragDrop() {
        // Slot A holds the item; slots B and C overlap each other further right.
        GameObject* bag = Box("Bag", nullptr, {0, 0, 1080, 1000}, false);
        Slot(bag, "A", {100, 100, 200, 200});
        Slot(bag, "B", {500, 100, 200, 200});
        Slot(bag, "C", {600, 100, 200, 200});
        GameObject* a = engine.world.Find("Canvas/Bag/A");
        item = Box("Item", a, {50, 50, 100, 100});
        Box("Sibling", a, {0, 0, 10, 10});
        drag = item->AddComponent<UiDraggable>();
        drag->onEnter.AddListener([this](UiDropTarget& t) { log.push_back("enter " + t.gameObject().name); });
        drag->onExit.AddListener([this](UiDropTarget& t) { log.push_back("exit " + t.gameObject().name); });
        drag->onDrop.AddListener([this](UiDropTarget& t) { log.push_back("drop " + t.gameObject().name); });
        ui.Layout();
    }
    void Slot(GameObject* parent, const std::string& name, UiRect r) {
        auto* t = Box(name, parent, r)->AddComponent<UiDropTarget>();
        t->onEnter.AddListener([this, name](UiDraggable&) { targetLog.push_back(name + " enter"); });
        t->onExit.AddListener([this, name](UiDraggable&) { targetLog.push_back(name + " exit"); });
        t->onDrop.AddListener([this, name](UiDraggable&) { targetLog.push_back(name + " drop"); });
    }
    void Play() {
        for (int i = 0; i < 50 && driver.busy(); ++i) engine.Frame(1.0 / 60);
        engine.Frame(1.0 / 60);
        ASSERT_FALSE(driver.busy());
    }

    UiDriver driver{engine, input};
    GameObject* item = nullptr;
    UiDraggable* drag = nullptr;
    std::vector<std::string> log, targetLog;
};

TEST_F(DragDrop, ContactTables) {
    // The item's centre starts at (200, 200) inside slot A.
    struct Case {
        const char* what;
        Vec2 by;  // canvas units
        std::vector<std::string> item;
        std::vector<std::string> targets;
    } cases[] = {
        {"drop onto two overlapping slots",
         {450, 0},
         {"enter A", "exit A", "enter B", "enter C", "drop B", "drop C", "exit B", "exit C"},
         {"A enter", "A exit", "B enter", "C enter", "B drop", "C drop", "B exit", "C exit"}},
        {"drop on its own slot", {20, 0}, {"enter A", "drop A", "exit A"}, {"A enter", "A drop", "A exit"}},
        {"drop into empty space", {0, 600}, {"enter A", "exit A"}, {"A enter", "A exit"}},
    };
    for (const Case& c : cases) {
        log.clear();
        targetLog.clear();
        ASSERT_TRUE(driver.DragBy(*item, c.by));
        Play();
        EXPECT_EQ(log, c.item) << c.what;
        EXPECT_EQ(targetLog, c.targets) << c.what;
        // Back in its place: same parent, first child, same rectangle.
        EXPECT_EQ(item->transform().parent()->gameObject().name, "A") << c.what;
        EXPECT_EQ(item->transform().GetSiblingIndex(), 0u) << c.what;
        const UiRect r = RectTransform::Of(*item)->CanvasBounds();
        EXPECT_EQ(r, (UiRect{150, 150, 100, 100})) << c.what;
    }
}

TEST_F(DragDrop, ANodeThatIsItselfATargetDoesNotTouchItself) {
    // A row dragged over rows: every row is both draggable and a target.
    item->AddComponent<UiDropTarget>();
    Box("Badge", item, {0, 0, 20, 20})->AddComponent<UiDropTarget>();
    ASSERT_TRUE(driver.DragBy(*item, {20, 0}));
    Play();
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "drop A", "exit A"}));
}

TEST_F(DragDrop, TheDraggedNodeFollowsThePointerOnTopOfItsCanvas) {
    ASSERT_TRUE(driver.DragBy(*item, {300, 0}));
    UiRect seen;
    bool onTop = false;
    drag->onEnter.AddListener([&](UiDropTarget&) {
        seen = RectTransform::Of(*item)->CanvasBounds();
        onTop = item->transform().parent() == &canvas->transform() &&
                item->transform().GetSiblingIndex() + 1 == canvas->transform().childCount();
    });
    // Six moves of 50 units: B (from x = 500) is first touched at the last, x = 150 + 300.
    Play();
    EXPECT_TRUE(onTop);
    EXPECT_EQ(seen, (UiRect{450, 150, 100, 100}));
    // A drop handler may move the node after it was put back.
    drag->onDrop.AddListener([&](UiDropTarget& t) { item->transform().SetParent(&t.transform(), false); });
    ASSERT_TRUE(driver.DragBy(*item, {300, 0}));
    Play();
    EXPECT_EQ(item->transform().parent()->gameObject().name, "B");
}

TEST_F(DragDrop, DriverTapsButtonsByNodeAndPath) {
    GameObject* b = Box("Ok", nullptr, {400, 1200, 200, 100});
    int clicks = 0;
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    ASSERT_TRUE(driver.Tap(*b));
    ASSERT_TRUE(driver.Tap("Canvas/Ok"));
    Play();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(driver.Tap("Canvas/Missing"));
    b->SetActive(false);
    EXPECT_FALSE(driver.Tap(*b));
}

TEST_F(DragDrop, ADragIsCalledOffWhenItsNodeOrItsPlaceGoes) {
    // While held over slot B, something happens to the item or to the slot it came from.
    struct Case {
        const char* what;
        void (*act)(GameObject& item, GameObject& home, GameObject& bag);
        bool itemStays;  // else it goes with its place
        std::vector<std::string> heard;
    } cases[] = {
        {"the item disabled",
         [](GameObject& i, GameObject&, GameObject&) { i.SetActive(false); },
         true,
         {"cancel", "exit B"}},
        {"its slot hidden",
         [](GameObject&, GameObject& h, GameObject&) { h.SetActive(false); },
         true,
         {"cancel", "exit B"}},
        // B is hidden with the bag: the item leaves it on the next move, before the frame's end.
        {"the bag around it hidden",
         [](GameObject&, GameObject&, GameObject& b) { b.SetActive(false); },
         true,
         {"exit B", "cancel"}},
        {"its slot destroyed",
         [](GameObject&, GameObject& h, GameObject&) { h.world().Destroy(&h); },
         false,
         {"cancel", "exit B"}},
        {"its slot destroyed at once",
         [](GameObject&, GameObject& h, GameObject&) { h.world().DestroyImmediate(&h); },
         false,
         {"cancel", "exit B"}},
        {"the bag destroyed (a redraw)",
         [](GameObject&, GameObject&, GameObject& b) { b.world().Destroy(&b); },
         false,
         {"cancel", "exit B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bag each time: the last case destroys it.
        if (GameObject* old = engine.world.Find("Canvas/Bag")) engine.world.DestroyImmediate(old);
        GameObject* bag = Box("Bag", nullptr, {0, 0, 1080, 1000}, false);
        Slot(bag, "A", {100, 100, 200, 200});
        Slot(bag, "B", {500, 100, 200, 200});
        GameObject* home = engine.world.Find("Canvas/Bag/A");
        GameObject* held = Box("Item", home, {50, 50, 100, 100});
        auto* d = held->AddComponent<UiDraggable>();
        std::vector<std::string> heard;
        d->onExit.AddListener([&](UiDropTarget& t) { heard.push_back("exit " + t.gameObject().name); });
        d->onDrop.AddListener([&](UiDropTarget& t) { heard.push_back("drop " + t.gameObject().name); });
        d->onCancelDrag.AddListener([&] { heard.push_back("cancel"); });
        d->onEndDrag.AddListener([&] { heard.push_back("end"); });
        ui.Layout();
        // A long drag to the right, stopped as it first touches B (x = 500).
        ASSERT_TRUE(driver.DragBy(*held, {1000, 0}));
        for (int i = 0; i < 30 && d->contacts().empty(); ++i) engine.Frame(1.0 / 60);
        ASSERT_TRUE(d->dragging());
        ASSERT_EQ(d->contacts().size(), 1u);
        heard.clear();
        Ref<GameObject> item(held);
        c.act(*held, *home, *bag);
        Play();
        EXPECT_EQ(heard, c.heard);
        if (c.itemStays) {
            ASSERT_TRUE(item);
            EXPECT_EQ(item->transform().parent(), &home->transform());
            EXPECT_FALSE(item.Get()->activeInHierarchy());
        } else {
            EXPECT_FALSE(item) << "left behind on the canvas";
        }
        for (Transform* t : canvas->transform().children()) EXPECT_NE(t->gameObject().name, "Item");
        if (GameObject* b = engine.world.Find("Canvas/Bag")) b->SetActive(true);
    }
}

TEST_F(DragDrop, AWorldTakenApartMidDragDoesNotFall) {
    ASSERT_TRUE(driver.DragBy(*item, {450, 0}));
    for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
    ASSERT_TRUE(driver.busy()) << "the drag is still held";
    engine.world.DestroyAll();  // the node's parts go while it is being dragged
    SUCCEED();
}

}  // namespace
}  // namespace cb
