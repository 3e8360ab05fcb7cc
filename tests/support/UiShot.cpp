/*
 * Renders a running engine's UI in software and reads the picture back. The constructor attaches a
 * renderer to the UI system and the destructor detaches it, so the engine, the archive and the UI
 * must outlive the object. A shot runs one engine frame under a screenshot service, then loads the
 * PNG that was saved.
 */
#include "support/UiShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"

namespace cb::test {

UiShot::UiShot(Engine& engine, Archive& archive, UiSystem& ui, InputSystem* input, std::optional<Color> clear,
               PixelSize size)
    : _engine(engine), _ui(ui), _render(std::make_unique<RenderSystem>(engine)) {
    _render->SetRenderer(std::make_unique<NullRenderer>(size));
    if (clear) _render->defaultClearColor = *clear;
    Archive* a = &archive;
    _render->fonts().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Font, n); });
    _render->sprites().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Sprite, n); });
    _ui.Attach(_render.get(), input);
}

UiShot::~UiShot() {
    // The UI was given a plain pointer to the renderer, so it lets go before the renderer is
    // destroyed.
    _ui.Detach();
    _render.reset();
}

Image UiShot::Shoot(const TempDir& dir, const std::string& name) {
    return ShootFrame(_engine, *_render, dir, name);
}

Image UiShot::ShootFrame(Engine& engine, RenderSystem& render, const TempDir& dir, const std::string& name) {
    const std::string file = dir.File(name);
    {
        // The request carries the frame count as it stands before the frame runs, and the inner
        // scope ends the service before the file is read.
        ScreenshotService shots(render,
                                {ScreenshotRequest{static_cast<int64_t>(engine.clock.frameCount()), file}});
        engine.Frame(1.0 / 60);
    }
    if (const char* keep = std::getenv("CB_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::string error;
    auto picture = LoadPng(file, &error);
    EXPECT_TRUE(picture) << error;
    return picture.value_or(Image{});
}

UiRect UiShot::ScreenRect(const GameObject* node) {
    if (!node) {
        ADD_FAILURE() << "no node to measure";
        return {};
    }
    const RectTransform* rt = RectTransform::Of(*node);
    const Canvas* c = rt ? rt->canvas() : nullptr;
    if (!c) {
        ADD_FAILURE() << node->name << " is not on a canvas";
        return {};
    }
    const UiRect b = rt->CanvasBounds();
    const float s = c->scaleFactor();
    // Canvas bounds count y upwards and the screen downwards: at scale 0.5 on a 960 high screen, y
    // 100 and height 200 give a top of 960 - 300 * 0.5 = 810.
    return {b.x * s, c->screenSize().y - (b.y + b.height) * s, b.width * s, b.height * s};
}

}  // namespace cb::test
