/*
 * Remembers a toggle and the last pointer pixel from the input shown to Observe, and leaves the
 * work to Draw. Draw outlines the active nodes that have a RectTransform, picks one with NodeAt
 * and prints what Describe says about it. Outlines and pick go through the same WalkCanvases, so
 * both see the same nodes in the same order. Between frames only text and the pointer are kept, no
 * node, so destroying nodes leaves nothing stale here.
 */
#include "platform/ui/UiNodeViewer.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/input/InputEvents.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace cb {

namespace {

// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it fails,
// the raw name is used. Everything up to the last "::" is cut, so cb::RectTransform becomes
// RectTransform.
std::string TypeName(const Component& c) {
    const char* raw = typeid(c).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : raw;
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// Parents come before children and siblings in order. An inactive node ends its whole subtree,
// while a node without a RectTransform is merely not reported and its children are still visited.
template <typename F>
void WalkActive(GameObject& node, F& f) {
    if (!node.activeInHierarchy()) return;
    if (RectTransform* rt = RectTransform::Of(node)) f(node, *rt);
    for (Transform* child : node.transform().children()) WalkActive(child->gameObject(), f);
}

template <typename F>
void WalkCanvases(F&& f) {
    for (Canvas* canvas : Canvas::Sorted()) {
        auto visit = [&](GameObject& node, RectTransform& rt) { f(*canvas, node, rt); };
        WalkActive(canvas->gameObject(), visit);
    }
}

// Each corner is converted to pixels on its own, so a turned node gets a turned outline.
void Outline(Renderer& out, const Canvas& canvas, const RectTransform& rt, float width, Color color) {
    const auto corners = rt.CanvasCorners();
    Vec2 pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = canvas.CanvasToScreen(corners[static_cast<size_t>(i)]);
    out.DrawPolyline(pts, true, width, color);
}

}  // namespace

void UiNodeViewer::Observe(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::KeyDown:
            // Without the repeat check, holding the key down would flip the view on and off.
            if (e.key == kToggleKey && !e.repeat) _visible = !_visible;
            break;
        case InputEventType::PointerDown:
        case InputEventType::PointerMove:
        case InputEventType::PointerUp:
            // Recorded even while hidden, so the panel has a point to inspect as soon as it is
            // switched on.
            _pointer = {e.x, e.y};
            _hasPointer = true;
            break;
        default:
            break;
    }
}

GameObject* UiNodeViewer::NodeAt(Vec2 pixel) {
    GameObject* hit = nullptr;
    WalkCanvases([&](Canvas& canvas, GameObject& node, RectTransform& rt) {
        const Vec2 p = canvas.ScreenToCanvas(pixel);
        // Each later match overwrites the earlier one, which leaves the node drawn last. Unlike
        // UiEventRouter::Raycast, this does not ask for a raycast target, so plain layout nodes
        // are found too.
        if (rt.ContainsCanvasPoint(p) && UiClipAllows(rt, p)) hit = &node;
    });
    return hit;
}

std::vector<std::string> UiNodeViewer::Describe(const GameObject& node) {
    std::vector<std::string> lines;
    lines.push_back(node.transform().Path());
    if (const RectTransform* rt = RectTransform::Of(node)) {
        const UiRect b = rt->CanvasBounds();
        lines.push_back(
            fmt::format("rect x {:.0f}  y {:.0f}  w {:.0f}  h {:.0f}", b.x, b.y, b.width, b.height));
    }
    std::string comps = "components:";
    for (const auto& c : node.components()) {
        comps.append(" ").append(TypeName(*c));
        if (!c->enabled()) comps += "(off)";
    }
    lines.push_back(comps);
    return lines;
}

void UiNodeViewer::Draw(Renderer& out, FontLibrary* fonts) {
    // Cleared before any early return, so shownLines() is empty when hidden, before any pointer
    // event, or with no node under the pointer.
    _shown.clear();
    if (!_visible) return;
    WalkCanvases([&](Canvas& canvas, GameObject&, RectTransform& rt) {
        Outline(out, canvas, rt, 1, Color{0.2f, 0.9f, 1.0f, 0.7f});
    });
    if (!_hasPointer) return;
    GameObject* node = NodeAt(_pointer);
    if (!node) return;
    const RectTransform* rt = RectTransform::Of(*node);
    if (Canvas* canvas = rt ? rt->canvas() : nullptr) Outline(out, *canvas, *rt, 3, Color{1, 0.85f, 0.1f, 1});
    // Filled before the font check: the lines can be read even when no font is there to draw them.
    _shown = Describe(*node);

    const Font* font = fonts ? fonts->Find(kDefaultFontName) : nullptr;
    if (!font) return;
    const PixelSize screen = out.OutputSize();
    // A sixtieth of the screen height, at least 12: 1080 gives 18, while 600 would give 10 and is
    // raised to 12.
    const int px = std::max(12, screen.height / 60);
    const int lineH = std::max(1, FontLibrary::LineHeight(*font, px));
    int width = 0;
    for (const std::string& l : _shown) width = std::max(width, FontLibrary::Measure(*font, px, l).width);
    const float pad = static_cast<float>(px) * 0.5f;
    // With px 18, a line height of 20 and three lines this is 60 + 2 * 9 = 78 pixels.
    const float panelH = static_cast<float>(lineH) * static_cast<float>(_shown.size()) + pad * 2;
    // Away from the pointer: at the top when it is in the lower half, else at the bottom.
    const float y = _pointer.y > static_cast<float>(screen.height) * 0.5f
                        ? 0.0f
                        : static_cast<float>(screen.height) - panelH;
    out.FillRect(
        {0, y, std::min(static_cast<float>(screen.width), static_cast<float>(width) + pad * 2), panelH},
        Color{0, 0, 0, 0.8f});
    TextDraw d;
    d.font = font;
    d.pixelSize = px;
    d.anchor = {0, 0};
    d.color = Color{1, 0.95f, 0.6f, 1};
    for (size_t i = 0; i < _shown.size(); ++i) {
        d.text = _shown[i];
        d.position = {pad, y + pad + static_cast<float>(lineH) * static_cast<float>(i)};
        out.DrawText(d);
    }
}

}  // namespace cb
