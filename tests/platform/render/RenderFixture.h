// A small offscreen scene for render tests: an engine, its render system drawing with the software
// renderer into a 200 × 200 picture, and a camera at the origin showing 10 world units across
// (20 pixels per unit, world (0, 0) at pixel (100, 100), y up). Sprites come from real PNG bytes
// made in the test and served to the sprite library by name.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/render/Camera2D.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace cb::test {

inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};

inline std::vector<uint8_t> PngOf(const Image& image) {
    std::string error;
    auto bytes = EncodePng(image, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(std::vector<uint8_t>{});
}

struct RenderScene {
    Engine engine;
    RenderSystem render{engine};
    SdlRenderer* out = nullptr;
    Camera2D* camera = nullptr;
    std::map<std::string, std::vector<uint8_t>, std::less<>> pngs;
    int sourceCalls = 0;

    explicit RenderScene(PixelSize size = {200, 200}, float widthUnits = 10.0f) {
        std::string error;
        auto renderer = SdlRenderer::CreateOffscreen(size, &error);
        EXPECT_TRUE(renderer) << error;
        out = renderer.get();
        render.SetRenderer(std::move(renderer));
        render.sprites().SetSource([this](std::string_view name) -> std::optional<std::vector<uint8_t>> {
            ++sourceCalls;
            auto it = pngs.find(name);
            if (it == pngs.end()) return std::nullopt;
            return it->second;
        });
        GameObject* cam = engine.world.CreateObject("MainCamera");
        camera = cam->AddComponent<Camera2D>();
        camera->SetWidthUnits(widthUnits);
        camera->backgroundColor = Color::Black();
    }

    // A picture of one colour, w × h pixels (100 pixels = 1 world unit at the default density).
    void AddSolid(const std::string& name, Rgba colour, int w = 100, int h = 100) {
        pngs[name] = PngOf(Image(w, h, colour));
    }
    void AddImage(const std::string& name, const Image& image) { pngs[name] = PngOf(image); }

    SpriteRenderer* AddSprite(const std::string& objectName, const std::string& sprite, Vec2 position,
                              int order = 0) {
        GameObject* go = engine.world.CreateObject(objectName);
        go->transform().SetPosition(Vec3(position, 0));
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = sprite;
        sr->order = order;
        return sr;
    }

    // Runs one frame and returns what it drew.
    Image Frame() {
        engine.Frame(1.0 / 60.0);
        auto picture = out->ReadPixels();
        EXPECT_TRUE(picture);
        return picture.value_or(Image{});
    }

    // Pixel of a world point in the default view.
    static std::pair<int, int> PixelOf(Vec2 world) {
        return {static_cast<int>(100 + world.x * 20), static_cast<int>(100 - world.y * 20)};
    }
};

inline bool Near(Rgba a, Rgba b, int tolerance = 3) {
    auto close = [tolerance](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

inline std::string Describe(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace cb::test
