// One drawn battle frame with the software renderer at the default window size (540 × 960):
// 300 character sprites (64 × 64 pixel pictures, half of them facing left) and 1,500 bullet
// sprites (16 × 16) spread over the view, on a ground tile layer, with the hero's range circle,
// moving a little every frame. Goal: under 8 ms per frame.
//
// Variants: the same with every bullet turned along its flight (rotated copies), and the bare
// sprite pass without tiles or line.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/render/Camera2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TileLayerRenderer.h"

namespace {

using namespace cb;

// A round body with a dark outline on a transparent square, like the game's art.
Image Disc(int size, Rgba fill) {
    Image image(size, size, Rgba{0, 0, 0, 0});
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            if (d < r - 2)
                image.Set(x, y, fill);
            else if (d < r)
                image.Set(x, y, Rgba{20, 20, 30, 255});
        }
    return image;
}

struct Scene {
    Engine engine;
    RenderSystem render{engine};
    std::vector<Transform*> movers;
    std::vector<Vec2> velocity;

    Scene(bool tiles, bool rotateBullets) {
        Log::SetStderrEnabled(false);
        render.SetRenderer(SdlRenderer::CreateOffscreen({540, 960}));
        render.sprites().Add("Hero", Disc(64, Rgba{240, 150, 40, 255}));
        render.sprites().Add("Monster", Disc(64, Rgba{60, 120, 230, 255}));
        render.sprites().Add("Bullet", Disc(16, Rgba{250, 230, 80, 255}));
        render.sprites().Add("Ground", Image(32, 32, Rgba{70, 90, 60, 255}));
        auto* cam = engine.world.CreateObject("MainCamera")->AddComponent<Camera2D>();
        cam->SetWidthUnits(16.875f);
        Random& random = Random::Instance();
        random.Seed(7);
        if (tiles) {
            auto* layer = engine.world.CreateObject("Ground")->AddComponent<TileLayerRenderer>();
            std::vector<TileSprite> cells;
            for (int y = -20; y < 20; ++y)
                for (int x = -12; x < 12; ++x) cells.push_back({x, y, "Ground"});
            layer->SetTiles(std::move(cells));
            auto* line = engine.world.CreateObject("Range")->AddComponent<LineRenderer>();
            line->SetCircle({0, 0}, 3, 50);
            line->SetWidth(0.1f);
        }
        auto spawn = [&](const char* sprite, int order, float ppu) {
            GameObject* go = engine.world.CreateObject(sprite);
            go->transform().SetPosition({random.Range(-8.0f, 8.0f), random.Range(-15.0f, 15.0f), 0});
            auto* sr = go->AddComponent<SpriteRenderer>();
            sr->sprite = sprite;
            sr->order = order;
            sr->pixelsPerUnit = ppu;
            movers.push_back(&go->transform());
            velocity.push_back({random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f)});
            return go;
        };
        for (int i = 0; i < 300; ++i) {
            GameObject* go = spawn(i == 0 ? "Hero" : "Monster", 10, 100);
            go->transform().SetMirrorY(i % 2 == 1);
        }
        for (int i = 0; i < 1500; ++i) {
            GameObject* go = spawn("Bullet", 20, 100);
            if (rotateBullets) {
                Vec2 v = velocity.back();
                go->transform().SetRotation(std::atan2(v.y, v.x) * kRad2Deg);
            }
        }
    }

    void Step() {
        const float dt = 1.0f / 60.0f;
        for (size_t i = 0; i < movers.size(); ++i) {
            Vec3 p = movers[i]->position() + Vec3(velocity[i] * dt, 0);
            if (p.x < -8 || p.x > 8) velocity[i].x = -velocity[i].x;
            if (p.y < -15 || p.y > 15) velocity[i].y = -velocity[i].y;
            movers[i]->SetPosition(p);
        }
        engine.Frame(dt);
    }
};

void Run(benchmark::State& state, bool tiles, bool rotate) {
    Scene scene(tiles, rotate);
    scene.Step();  // textures are made on the first frame
    for (auto _ : state) scene.Step();
    state.counters["sprites_drawn"] = scene.render.lastStats().sprites;
}

void BM_BattleFrame_300Characters_1500Bullets(benchmark::State& state) {
    Run(state, true, false);
}
void BM_BattleFrame_RotatedBullets(benchmark::State& state) {
    Run(state, true, true);
}
void BM_SpritesOnly(benchmark::State& state) {
    Run(state, false, false);
}

BENCHMARK(BM_BattleFrame_300Characters_1500Bullets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrame_RotatedBullets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
