// An offscreen UI for drawing tests: an engine whose render system draws with the software
// renderer into a picture (540 × 960 by default: half the reference canvas, one pixel per two
// canvas units), a UI system drawing as its overlay pass, a canvas, flat-colour sprites made in the
// test and the system copy of the game's font.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"

namespace cb::test {

inline const char* kUiTestFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct UiScene {
    Engine engine;
    RenderSystem render{engine};
    UiSystem ui{engine};
    SdlRenderer* out = nullptr;
    Canvas* canvas = nullptr;
    std::map<std::string, std::vector<uint8_t>, std::less<>> pngs;
    std::vector<uint8_t> fontBytes;

    explicit UiScene(PixelSize size = {540, 960}) {
        RegisterUiComponentTypes();
        std::string error;
        auto renderer = SdlRenderer::CreateOffscreen(size, &error);
        EXPECT_TRUE(renderer) << error;
        out = renderer.get();
        render.SetRenderer(std::move(renderer));
        render.defaultClearColor = Color::Black();
        render.sprites().SetSource([this](std::string_view name) -> std::optional<std::vector<uint8_t>> {
            auto it = pngs.find(name);
            if (it == pngs.end()) return std::nullopt;
            return it->second;
        });
        fontBytes = ReadFileBytes(kUiTestFont);
        EXPECT_FALSE(fontBytes.empty()) << "the fonts-wqy-microhei package is a dependency";
        render.fonts().SetSource([this](std::string_view name) -> std::optional<std::vector<uint8_t>> {
            if (name == "wqy-microhei") return fontBytes;
            return std::nullopt;
        });
        ui.Attach(&render, nullptr);
        canvas = engine.world.CreateObject("Canvas")->AddComponent<Canvas>();
    }
    ~UiScene() {
        ui.Detach();
        engine.world.DestroyAll();
    }

    void AddSolid(const std::string& name, Rgba colour, int w = 16, int h = 16) {
        pngs[name] = *EncodePng(Image(w, h, colour));
    }
    void AddImage(const std::string& name, const Image& image) { pngs[name] = *EncodePng(image); }

    // A node under `parent` (the canvas when null) with a RectTransform placed by bottom-left
    // corner and size on a stretch-free anchor at the parent's bottom-left.
    GameObject* Node(const char* name, GameObject* parent, UiRect rect) {
        GameObject* go =
            engine.world.CreateObject(name, parent ? &parent->transform() : &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {rect.x, rect.y};
        rt->sizeDelta = {rect.width, rect.height};
        return go;
    }
    template <typename T>
    T* Add(const char* name, GameObject* parent, UiRect rect) {
        return Node(name, parent, rect)->AddComponent<T>();
    }

    Image Frame() {
        engine.Frame(1.0 / 60.0);
        auto picture = out->ReadPixels();
        EXPECT_TRUE(picture);
        return picture.value_or(Image{});
    }
};

// Pixels of `picture` inside [x0, x1) × [y0, y1) for which `pred` holds.
template <typename P>
int CountPixels(const Image& picture, int x0, int y0, int x1, int y1, P pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (picture.Contains(x, y) && pred(picture.At(x, y))) ++n;
    return n;
}

inline bool IsBlack(Rgba c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}

}  // namespace cb::test
