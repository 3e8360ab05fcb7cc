// Pointer routing of one event on a canvas the size of the battle screen: about 800 UI nodes
// (eight panels of ten rows, each row a frame, an icon, a button, four texts and a badge), of
// which a few dozen are raycast targets, plus a scroll view with 40 entries. Goal: under 20 µs per event.
//
//   BM_RouteMiss        a press and release on open ground: the whole tree is searched
//   BM_RouteButton      a tap on the button searched last (the first panel's first row)
//   BM_RouteScrollDrag  one move of a finger dragging the scroll view
//   BM_UiSystemHandle   a tap through the UI system (layout check of the tree included)
#include <benchmark/benchmark.h>

#include "platform/app/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace cb;

struct Screen {
    Engine engine;
    InputSystem input;
    UiSystem ui{engine};
    Canvas* canvas = nullptr;
    int nodes = 0;
    int targets = 0;

    // An image (a raycast target when asked), or a text that is none.
    GameObject* Node(const char* name, GameObject* parent, UiRect r, bool raycast, bool text = false) {
        GameObject* go = engine.world.CreateObject(name, &parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        if (text) {
            auto* t = go->AddComponent<Text>();
            t->text = "12";
            t->raycastTarget = false;
        } else {
            go->AddComponent<UiImage>()->raycastTarget = raycast;
        }
        ++nodes;
        targets += raycast;
        return go;
    }

    Screen() {
        Log::SetStderrEnabled(false);
        RegisterUiComponentTypes();
        ui.Attach(nullptr, &input);
        GameObject* root = engine.world.CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        canvas->SetScreenSize({540, 960});
        // Eight panels of ten rows down the upper part of the screen; open ground below 700.
        for (int p = 0; p < 8; ++p) {
            GameObject* panel = Node("Panel", root, {0, 700.0f + p * 150, 1080, 150}, false);
            for (int r = 0; r < 10; ++r) {
                GameObject* row = Node("Row", panel, {r * 108.0f, 0, 108, 150}, false);
                Node("Frame", row, {0, 0, 108, 150}, false);
                Node("Icon", row, {10, 40, 88, 88}, false);
                Node("Name", row, {0, 0, 108, 30}, false, true);
                Node("Level", row, {70, 120, 38, 30}, false, true);
                Node("Badge", row, {0, 120, 30, 30}, false);
                Node("Count", row, {30, 120, 40, 30}, false, true);
                GameObject* buy = Node("Buy", row, {20, 5, 68, 30}, r % 3 == 0);
                if (r % 3 == 0) buy->AddComponent<Button>();
                Node("Price", buy, {0, 0, 68, 30}, false, true);
            }
        }
        // A scroll view on the left, over open ground.
        GameObject* scroll = Node("Scroll", root, {0, 100, 300, 500}, false);
        GameObject* view = Node("Viewport", scroll, {0, 0, 300, 500}, true);
        GameObject* content = Node("Content", view, {0, -1500, 300, 2000}, false);
        for (int i = 0; i < 40; ++i) Node("Entry", content, {0, i * 50.0f, 300, 50}, i % 2 == 0);
        auto* sv = scroll->AddComponent<ScrollView>();
        sv->content = RectTransform::Of(*content);
        sv->viewport = RectTransform::Of(*view);
        sv->horizontal = false;
        ui.Layout();
    }
    static InputEvent At(InputEventType type, Vec2 canvasPoint, int64_t id = 0) {
        return InputEvent::Pointer(type, id, canvasPoint.x * 0.5f, 960 - canvasPoint.y * 0.5f);
    }
};

void BM_RouteMiss(benchmark::State& state) {
    Screen s;
    UiEventRouter& router = s.ui.router();
    const InputEvent down = Screen::At(InputEventType::PointerDown, {700, 300});
    const InputEvent up = Screen::At(InputEventType::PointerUp, {700, 300});
    for (auto _ : state) {
        benchmark::DoNotOptimize(router.Handle(down));
        benchmark::DoNotOptimize(router.Handle(up));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["nodes"] = s.nodes;
    state.counters["targets"] = s.targets;
}
BENCHMARK(BM_RouteMiss);

void BM_RouteButton(benchmark::State& state) {
    Screen s;
    UiEventRouter& router = s.ui.router();
    // The first panel's first row's button (the earliest in the tree: the longest search).
    const InputEvent down = Screen::At(InputEventType::PointerDown, {50, 720});
    const InputEvent up = Screen::At(InputEventType::PointerUp, {50, 720});
    int clicks = 0;
    s.engine.world.Find("Canvas/Panel/Row/Buy")->GetComponent<Button>()->onClick.AddListener([&] {
        ++clicks;
    });
    for (auto _ : state) {
        router.Handle(down);
        router.Handle(up);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    if (clicks != static_cast<int64_t>(state.iterations())) state.SkipWithError("the button was not clicked");
}
BENCHMARK(BM_RouteButton);

void BM_RouteScrollDrag(benchmark::State& state) {
    Screen s;
    UiEventRouter& router = s.ui.router();
    router.Handle(Screen::At(InputEventType::PointerDown, {150, 300}, 5));
    router.Handle(Screen::At(InputEventType::PointerMove, {150, 330}, 5));
    float y = 330;
    for (auto _ : state) {
        y = y > 500 ? 330 : y + 2;
        router.Handle(Screen::At(InputEventType::PointerMove, {150, y}, 5));
    }
    router.Handle(Screen::At(InputEventType::PointerUp, {150, y}, 5));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteScrollDrag);

void BM_UiSystemHandle(benchmark::State& state) {
    Screen s;
    const InputEvent down = Screen::At(InputEventType::PointerDown, {50, 720});
    const InputEvent up = Screen::At(InputEventType::PointerUp, {50, 720});
    for (auto _ : state) {
        s.ui.Handle(down);
        s.ui.Handle(up);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UiSystemHandle);

}  // namespace

BENCHMARK_MAIN();
