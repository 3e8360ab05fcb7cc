// Layout plus drawing of a canvas the size of the battle screen with the software renderer at the
// default window size (540 × 960): about 800 UI nodes, 150 texts (Chinese and Latin, some with
// colour tags), 60 images (flat, sprite and nine-slice) and one scroll list (a masked viewport over
// a long content column, most of it outside the mask).
// Goals: under 1.0 ms a frame when nothing changed, under 3 ms when every text changed.
//
// Variants: nothing changed; every text changed to a value never shown before (every line laid
// out and rasterised anew); every text cycling through a few values (a timer or a gold counter
// the renderer has seen); the list scrolled every frame (layout of the moved subtree); and the
// first two walking into a renderer that only counts (the UI's own share, without pixels).
// Each frame also clears the picture (about 0.15 ms of the figure), as the world pass would.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace cb;

constexpr const char* kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct BattleCanvas {
    Engine engine;
    RenderSystem render{engine};
    UiSystem ui{engine};
    SdlRenderer* out = nullptr;
    std::vector<Text*> texts;
    RectTransform* scrollContent = nullptr;
    int nodes = 0, images = 0;
    GameObject* root = nullptr;

    Renderer* target = nullptr;
    std::unique_ptr<NullRenderer> counting;

    // `pixels` false: the same walk into a renderer that only counts (the UI's own cost).
    explicit BattleCanvas(bool pixels = true) {
        Log::SetStderrEnabled(false);
        RegisterUiComponentTypes();
        auto r = SdlRenderer::CreateOffscreen({540, 960});
        out = r.get();
        target = out;
        if (!pixels) {
            counting = std::make_unique<NullRenderer>(PixelSize{540, 960});
            target = counting.get();
        }
        render.SetRenderer(std::move(r));
        std::ifstream in(kFontFile, std::ios::binary);
        std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        render.fonts().Add("wqy-microhei", std::move(font));
        Image panel(48, 48, Rgba{40, 50, 70, 255});
        panel.FillRect(0, 0, 48, 4, Rgba{200, 180, 90, 255});
        render.sprites().Add("panel", panel);
        render.sprites().Add("icon", Image(64, 64, Rgba{220, 120, 40, 255}));

        Canvas* canvas = engine.world.CreateObject("Canvas")->AddComponent<Canvas>();
        canvas->SetScreenSize({540, 960});
        root = &canvas->gameObject();
        ++nodes;

        // Top bar: wave, time, gold, stats.
        GameObject* top = Box(root, {0, 1720, 1080, 200});
        Picture(top, "panel", true);
        for (int i = 0; i < 10; ++i) {
            GameObject* cell = Box(top, {20.0f + i * 105, 20, 100, 160});
            Picture(Box(cell, {10, 90, 80, 60}), "icon", false);
            Label(Box(cell, {0, 0, 100, 80}), fmt::format("{}", i * 17), 32);
        }
        // Slot row and bag: 40 cards of several nested nodes each.
        for (int i = 0; i < 40; ++i) {
            GameObject* card = Box(root, {20.0f + (i % 8) * 130, 300.0f + (i / 8) * 180, 120, 170});
            if (i % 2 == 0) Picture(card, "panel", true);
            GameObject* inner = Box(card, {5, 5, 110, 160});
            GameObject* deco = Box(inner, {0, 0, 110, 160});
            Box(deco, {0, 0, 10, 10});
            Label(Box(inner, {0, 110, 110, 50}), i % 3 ? "火焰" : "Blade", 28);
            Label(Box(inner, {0, 60, 110, 50}), fmt::format("<color=#FFCC00>Lv {}</color> 攻击 12", i), 24);
            Box(inner, {0, 10, 110, 50});
        }
        // The scroll list: a masked viewport over a column of 60 rows.
        GameObject* viewport = Box(root, {40, 1300, 1000, 380});
        viewport->AddComponent<RectMask>();
        Picture(viewport, "", false);
        GameObject* content = Box(viewport, {0, -6000, 1000, 6380});
        scrollContent = RectTransform::Of(*content);
        for (int i = 0; i < 60; ++i) {
            GameObject* row = Box(content, {0, 6380.0f - (i + 1) * 100, 1000, 96});
            GameObject* a = Box(row, {0, 0, 1000, 96});
            GameObject* b = Box(a, {0, 0, 500, 96});
            Box(b, {0, 0, 50, 50});
            Box(b, {50, 0, 50, 50});
            Label(Box(a, {520, 0, 480, 96}), fmt::format("任务 {} 击败怪物", i), 30);
        }
        while (nodes < 800) Box(root, {0, 0, 10, 10});
        while (images < 60) Picture(Box(root, {static_cast<float>(images * 17), 100, 16, 16}), "", false);
        while (texts.size() < 150) Label(Box(root, {0, 200, 200, 50}), "x", 20);
        ui.SetScreenSize({540, 960});
        Frame();
    }

    GameObject* Box(GameObject* parent, UiRect r) {
        GameObject* go = engine.world.CreateObject("n", &parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        ++nodes;
        return go;
    }
    void Picture(GameObject* node, const char* sprite, bool sliced) {
        auto* image = node->AddComponent<UiImage>();
        image->sprite = sprite;
        if (!*sprite) image->color = Color{0.1f, 0.1f, 0.2f, 0.6f};
        if (sliced) {
            image->imageType = UiImage::Type::Sliced;
            image->border = {8, 8, 8, 8};
        }
        ++images;
    }
    void Label(GameObject* node, std::string s, int size) {
        auto* t = node->AddComponent<Text>();
        t->text = std::move(s);
        t->fontSize = size;
        texts.push_back(t);
    }
    void Frame() {
        ui.Layout();
        target->BeginFrame(Color::Black());
        ui.Draw(*target);
        target->Present();
    }
};

void BM_UiCanvas_NothingChanged(benchmark::State& state) {
    BattleCanvas c;
    for (auto _ : state) c.Frame();
    state.counters["nodes"] = c.nodes;
    state.counters["texts"] = static_cast<double>(c.texts.size());
    state.counters["images"] = c.images;
    state.counters["drawn_texts"] = c.out->stats().texts;
    state.counters["drawn_sprites"] = c.out->stats().sprites + c.out->stats().rects;
}
BENCHMARK(BM_UiCanvas_NothingChanged)->Unit(benchmark::kMillisecond);

void BM_UiCanvas_NothingChanged_WalkOnly(benchmark::State& state) {
    BattleCanvas c(false);
    for (auto _ : state) c.Frame();
}
BENCHMARK(BM_UiCanvas_NothingChanged_WalkOnly)->Unit(benchmark::kMillisecond);

void BM_UiCanvas_EveryTextNew_WalkOnly(benchmark::State& state) {
    BattleCanvas c(false);
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (size_t i = 0; i < c.texts.size(); ++i)
            c.texts[i]->text = fmt::format("{}", n * 1000 + static_cast<int>(i));
        c.Frame();
    }
}
BENCHMARK(BM_UiCanvas_EveryTextNew_WalkOnly)->Unit(benchmark::kMillisecond);

void BM_UiCanvas_EveryTextNew(benchmark::State& state) {
    BattleCanvas c;
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (size_t i = 0; i < c.texts.size(); ++i)
            c.texts[i]->text = fmt::format("{}", n * 1000 + static_cast<int>(i));
        c.Frame();
    }
}
BENCHMARK(BM_UiCanvas_EveryTextNew)->Unit(benchmark::kMillisecond);

void BM_UiCanvas_EveryTextCycling(benchmark::State& state) {
    BattleCanvas c;
    int n = 0;
    for (auto _ : state) {
        n = (n + 1) % 4;
        for (size_t i = 0; i < c.texts.size(); ++i)
            c.texts[i]->text = fmt::format("金币 {}", n * 1000 + static_cast<int>(i));
        c.Frame();
    }
}
BENCHMARK(BM_UiCanvas_EveryTextCycling)->Unit(benchmark::kMillisecond);

void BM_UiCanvas_ListScrolling(benchmark::State& state) {
    BattleCanvas c;
    int n = 0;
    for (auto _ : state) {
        c.scrollContent->anchoredPosition.y = -6000.0f + static_cast<float>((n++ * 7) % 6000);
        c.Frame();
    }
}
BENCHMARK(BM_UiCanvas_ListScrolling)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
