/*
 * Works out how many canvas units the screen holds and keeps the list of enabled canvases. A new
 * screen size, from SetScreenSize() or Awake(), goes through Recompute(), which raises the version
 * only when the result differs. The list itself stays in enable order; Sorted() orders a copy for
 * drawing.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace cb {

namespace {

std::vector<Canvas*>& LiveList() {
    static std::vector<Canvas*> live;
    return live;
}
uint64_t s_enableCounter = 0;

}  // namespace

void Canvas::Register() {
    ComponentRegistry::Instance()
        .Register<Canvas>("Canvas")
        .Field("referenceWidth", &Canvas::referenceWidth)
        .Field("referenceHeight", &Canvas::referenceHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::SetScreenSize(Vec2 pixels) {
    // Written as a negated comparison so that NaN is rejected too; zero would lead to a division
    // by zero in Recompute().
    if (!(pixels.x > 0) || !(pixels.y > 0) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
    if (pixels == _screen) return;
    _screen = pixels;
    Recompute();
}

void Canvas::Recompute() {
    const float refW = referenceWidth > 0 ? referenceWidth : 1080;
    const float refH = referenceHeight > 0 ? referenceHeight : 1920;
    // The smaller ratio keeps the whole reference area visible. A 1920 × 1080 window gives
    // min(1.78, 0.5625) = 0.5625, so the canvas is about 3413 × 1920 units.
    const float scale = std::min(_screen.x / refW, _screen.y / refH);
    const Vec2 size{_screen.x / scale, _screen.y / scale};
    if (scale == _scale && size == _size) return;
    _scale = scale;
    _size = size;
    ++_sizeVersion;
}

RectTransform* Canvas::rectTransform() const {
    return RectTransform::Of(gameObject());
}

void Canvas::Awake() {
    RectTransform* rt = RectTransform::Of(gameObject());
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    rt->_ownCanvas = Ref<Canvas>(this);
    // Laid out for the screen at once, so places read before the UI's next frame pass are right.
    if (const UiSystem* ui = UiSystem::Current()) _screen = ui->screenSize();
    Recompute();
}

void Canvas::OnEnable() {
    // Taken anew at each enabling, so a canvas switched off and on again moves behind its equals
    // in the order and is drawn over them.
    _enableOrder = ++s_enableCounter;
    LiveList().push_back(this);
}

void Canvas::OnDisable() {
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Canvas::~Canvas() {
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<Canvas*>& Canvas::Live() {
    return LiveList();
}

std::vector<Canvas*> Canvas::Sorted() {
    std::vector<Canvas*> out = LiveList();
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->_enableOrder < b->_enableOrder;
    });
    return out;
}

}  // namespace cb
