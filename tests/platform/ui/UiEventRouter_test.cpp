// Pointer routing: the top-most active raycast target takes a press, handlers are found up the
// parents, a tap mask swallows what is beneath it, a miss reaches the floating joystick, and
// pointers the UI took stay with it.
#include "platform/ui/UiEventRouter.h"

#include "UiTestScene.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectMask.h"

namespace cb {
namespace {

using uitest::Target;

// Writes every pointer notification it hears as "<name>:<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnPointerDown(const PointerEventData&) override { log->push_back(name + ":down"); }
    void OnPointerUp(const PointerEventData&) override { log->push_back(name + ":up"); }
    void OnPointerClick(const PointerEventData&) override { log->push_back(name + ":click"); }
    void OnBeginDrag(const PointerEventData&) override { log->push_back(name + ":begin"); }
    void OnDrag(const PointerEventData&) override { log->push_back(name + ":drag"); }
    void OnEndDrag(const PointerEventData&) override { log->push_back(name + ":end"); }
};

// Hears only drag begin and end (a component next to a scroll view).
class DragWatcher : public Component, public IBeginDragHandler, public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnBeginDrag(const PointerEventData&) override { log->push_back("watcher:begin"); }
    void OnEndDrag(const PointerEventData&) override { log->push_back("watcher:end"); }
};

class Routing : public uitest::UiScene {
protected:
    Recorder* Listen(GameObject* node, const std::string& name) {
        auto* r = node->AddComponent<Recorder>();
        r->log = &log;
        r->name = name;
        return r;
    }
    std::vector<std::string> log;
};

TEST_F(Routing, TopMostActiveRaycastTargetIsHit) {
    GameObject* back = Box("Back", nullptr, {100, 100, 400, 400});
    Box("Child", back, {50, 50, 100, 100});       // canvas 150..250: above its parent
    Box("Later", nullptr, {300, 300, 400, 400});  // later sibling: above Back where they overlap
    GameObject* hidden = Box("Hidden", nullptr, {100, 100, 100, 100});
    hidden->SetActive(false);
    GameObject* plain = Box("Plain", nullptr, {400, 100, 100, 100});
    plain->GetComponent<Target>()->raycastTarget = false;
    GameObject* off = Box("Off", nullptr, {100, 400, 100, 100});
    off->GetComponent<Target>()->SetEnabled(false);
    GameObject* group = Box("Group", nullptr, {0, 0, 1080, 1920}, false);
    GameObject* inside = Box("InsideHiddenGroup", group, {120, 120, 50, 50});
    group->SetActive(false);
    (void)inside;
    // A group letting raycasts through, and a mask clipping a child that sticks out of it.
    GameObject* glass = Box("Glass", nullptr, {600, 600, 200, 200});
    glass->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Box("UnderGlass", glass, {0, 0, 100, 100});
    GameObject* mask = Box("Mask", nullptr, {600, 1000, 200, 200});
    mask->AddComponent<RectMask>();
    Box("Clipped", mask, {100, 100, 200, 200});

    struct Case {
        Vec2 at;
        const char* want;
    } cases[] = {
        {{110, 110}, "Back"},   // Hidden and InsideHiddenGroup are inactive
        {{200, 200}, "Child"},  // child over parent
        {{350, 350}, "Later"},  // later sibling over earlier
        {{450, 150}, "Back"},   // Plain is no raycast target
        {{150, 450}, "Back"},   // Off's element is disabled
        {{650, 650}, "Later"}, {{800, 800}, "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.at), c.want) << c.at.x << "," << c.at.y;
}

TEST_F(Routing, LaterCanvasInSortOrderIsOnTop) {
    Box("Low", nullptr, {0, 0, 500, 500});
    GameObject* topRoot = engine.world.CreateObject("TopCanvas");
    topRoot->AddComponent<Canvas>()->sortingOrder = 5;
    Box("High", topRoot, {0, 0, 200, 200});
    EXPECT_EQ(HitName({100, 100}), "High");
    EXPECT_EQ(HitName({300, 300}), "Low");
    topRoot->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(HitName({100, 100}), "Low");
}

TEST_F(Routing, HandlersAreFoundUpTheParentsAndEveryHandlerOnTheNodeHears) {
    GameObject* panel = Box("Panel", nullptr, {0, 0, 600, 600}, false);
    GameObject* icon = Box("Icon", panel, {100, 100, 100, 100});
    Listen(panel, "a");
    Listen(panel, "b");
    panel->AddComponent<DragWatcher>()->log = &log;
    Tap({150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"a:down", "b:down", "a:up", "b:up", "a:click", "b:click"}));

    log.clear();
    Listen(icon, "icon");  // the nearest node with a handler takes it
    Tap({150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"icon:down", "icon:up", "icon:click"}));

    log.clear();
    icon->GetComponent<Recorder>()->SetEnabled(false);  // a disabled handler does not count
    Down({150, 150});
    MoveTo({150, 165});  // beyond the 10-unit threshold
    MoveTo({150, 180});
    Up({150, 180});
    EXPECT_EQ(log, (std::vector<std::string>{"a:down", "b:down", "a:begin", "b:begin", "watcher:begin",
                                             "a:drag", "b:drag", "a:drag", "b:drag", "a:up", "b:up", "a:end",
                                             "b:end", "watcher:end"}));
}

TEST_F(Routing, ClickNeedsUpOverTheSameNodeAndNoDrag) {
    Listen(Box("A", nullptr, {0, 0, 200, 200}), "A");
    Listen(Box("B", nullptr, {300, 0, 200, 200}), "B");
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // down, moves…, up
        std::vector<std::string> want;
    } cases[] = {
        {"down and up on A", {{50, 50}, {50, 50}}, {"A:down", "A:up", "A:click"}},
        {"small move stays a click", {{50, 50}, {55, 55}, {55, 55}}, {"A:down", "A:up", "A:click"}},
        {"up over B", {{50, 50}, {350, 50}}, {"A:down", "A:up"}},
        {"up over nothing", {{50, 50}, {900, 900}}, {"A:down", "A:up"}},
        {"dragged away and back",
         {{50, 50}, {80, 50}, {50, 50}},
         {"A:down", "A:begin", "A:drag", "A:drag", "A:up", "A:end"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Down(c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) MoveTo(c.path[i]);
        if (c.path.size() > 2) MoveTo(c.path.back());
        Up(c.path.back());
        EXPECT_EQ(log, c.want) << c.what;
    }
}

TEST_F(Routing, TapMaskSwallowsAndAMissReachesTheJoystick) {
    GameObject* pad = engine.world.CreateObject("Joystick");
    auto* joystick = pad->AddComponent<Joystick>();
    GameObject* button = Box("Button", nullptr, {400, 200, 300, 200});
    int clicks = 0;
    button->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    // A press on the button: the UI takes it, the joystick does not start.
    Down({500, 300});
    EXPECT_FALSE(joystick->dragging);
    Up({500, 300});
    EXPECT_EQ(clicks, 1);

    // A press that hits nothing goes on to the joystick; its moves and release stay there.
    Down({200, 300}, 1, PointerKind::Touch);
    EXPECT_TRUE(joystick->dragging);
    MoveTo({500, 300}, 1, PointerKind::Touch);  // over the button: still the joystick's
    input.Poll();
    EXPECT_GT(joystick->value.x, 0);
    Up({500, 300}, 1, PointerKind::Touch);
    EXPECT_FALSE(joystick->dragging);
    EXPECT_EQ(clicks, 1);

    // A finger on the button keeps its moves even over open world.
    Down({500, 300}, 2, PointerKind::Touch);
    MoveTo({200, 300}, 2, PointerKind::Touch);
    input.Poll();
    EXPECT_FALSE(joystick->dragging);
    EXPECT_EQ(ui.router().heldPointers(), 1u);
    Up({200, 300}, 2, PointerKind::Touch);
    EXPECT_EQ(ui.router().heldPointers(), 0u);

    // The tap mask over the whole screen: nothing beneath hears a press, the world neither.
    GameObject* mask = Box("TapMask", nullptr, {0, 0, 1080, 1920});
    Tap({500, 300});
    Down({200, 300}, 3, PointerKind::Touch);
    EXPECT_FALSE(joystick->dragging);
    Up({200, 300}, 3, PointerKind::Touch);
    EXPECT_EQ(clicks, 1);
    mask->SetActive(false);
    Tap({500, 300});
    EXPECT_EQ(clicks, 2);
}

TEST_F(Routing, ADragTakesThePointerFromTheButtonItStartedOn) {
    GameObject* list = Box("List", nullptr, {0, 0, 600, 600});
    Listen(list, "list");
    GameObject* item = Box("Item", list, {100, 100, 200, 100});
    auto* button = item->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Down({150, 150});
    EXPECT_TRUE(button->pressed());
    MoveTo({150, 200});
    EXPECT_FALSE(button->pressed());  // the drag took it
    Up({150, 150});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"list:begin", "list:drag", "list:end"}));
}

TEST_F(Routing, FocusLossReleasesHeldPointersWithoutAClick) {
    GameObject* a = Box("A", nullptr, {0, 0, 200, 200});
    Listen(a, "A");
    Down({50, 50});
    MoveTo({80, 50});
    Send(InputEvent::Of(InputEventType::FocusLost));
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:up", "A:end"}));
    EXPECT_EQ(ui.router().heldPointers(), 0u);
    log.clear();
    Up({80, 50});  // the release of the time away: nobody's
    EXPECT_TRUE(log.empty());
}

TEST_F(Routing, AHandlerDestroyingItsNodeMidEventIsSafe) {
    GameObject* a = Box("A", nullptr, {0, 0, 200, 200});
    auto* b = a->AddComponent<Button>();
    b->onClick.AddListener([&] { engine.world.DestroyImmediate(a); });
    Tap({50, 50});
    EXPECT_EQ(HitName({50, 50}), "(none)");
    Tap({50, 50});
}

TEST_F(Routing, ButtonLooksFollowPressAndInteractable) {
    GameObject* node = Box("Buy", nullptr, {0, 0, 200, 200});
    auto* image = node->GetComponent<UiImage>();
    image->color = {1, 0.5f, 1, 1};
    image->sprite = "ui/button";
    auto* b = node->AddComponent<Button>();
    b->pressedSprite = "ui/button_down";
    b->disabledSprite = "ui/button_grey";
    b->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b->disabledColor = {1, 1, 1, 0.5f};
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    auto expect = [&](Button::Look look, Color color, const char* sprite, const char* what) {
        EXPECT_EQ(b->look(), look) << what;
        EXPECT_EQ(image->color, color) << what;
        EXPECT_EQ(image->sprite, sprite) << what;
    };
    b->RefreshLook();
    expect(Button::Look::Normal, {1, 0.5f, 1, 1}, "ui/button", "at rest");
    Down({100, 100});
    expect(Button::Look::Pressed, {0.5f, 0.25f, 0.5f, 1}, "ui/button_down", "held");
    Up({100, 100});
    expect(Button::Look::Normal, {1, 0.5f, 1, 1}, "ui/button", "released");
    EXPECT_EQ(clicks, 1);

    // A colour set from outside becomes the image's own; the tint goes on top of it.
    image->color = {0, 1, 0, 1};
    b->interactable = false;
    b->RefreshLook();
    expect(Button::Look::Disabled, {0, 1, 0, 0.5f}, "ui/button_grey", "not interactable");
    Tap({100, 100});
    EXPECT_FALSE(b->Press());
    EXPECT_EQ(clicks, 1);

    // A group above switched off disables it too.
    b->interactable = true;
    GameObject* panel = Box("Panel", nullptr, {0, 0, 1080, 1920}, false);
    node->transform().SetParent(&panel->transform(), false);
    panel->AddComponent<CanvasGroup>()->interactable = false;
    Tap({100, 100});
    EXPECT_EQ(clicks, 1);
    b->RefreshLook();
    expect(Button::Look::Disabled, {0, 1, 0, 0.5f}, "ui/button_grey", "group not interactable");
    panel->GetComponent<CanvasGroup>()->interactable = true;
    Tap({100, 100});
    EXPECT_EQ(clicks, 2);
    b->RefreshLook();
    expect(Button::Look::Normal, {0, 1, 0, 1}, "ui/button", "group interactable again");
}

TEST(ButtonListeners, ReplacedNotStacked) {
    UiEvent<> e;
    int first = 0, second = 0;
    const int id = e.AddListener([&] { ++first; });
    e.AddListener([&] { ++first; });
    e.Invoke();
    EXPECT_EQ(first, 2);
    EXPECT_TRUE(e.RemoveListener(id));
    EXPECT_FALSE(e.RemoveListener(id));
    e.Invoke();
    EXPECT_EQ(first, 3);
    e.RemoveAllListeners();
    e.AddListener([&] { ++second; });
    e.Invoke();
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(e.listenerCount(), 1u);
    EXPECT_EQ(e.AddListener(nullptr), 0);
}

}  // namespace
}  // namespace cb
