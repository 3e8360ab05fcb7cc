/*
 * Paints a canvas by walking its node tree with one UiDrawContext, which carries the current alpha
 * and clip down from parent to child. DrawNode saves that state on entry and restores it on each
 * way out after that, so a group or mask affects its own subtree only. The node viewer is fed and
 * drawn separately, through Observe and DrawOverlay.
 */
#include "platform/ui/UiRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawContext.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiNodeViewer.h"

namespace cb {

UiRenderer::UiRenderer(UiSystem& ui) : _ui(ui), _inspector(std::make_unique<UiNodeViewer>()) {}
UiRenderer::~UiRenderer() = default;

void UiRenderer::SetLibraries(SpriteLibrary* sprites, FontLibrary* fonts) {
    _sprites = sprites;
    _fonts = fonts;
}

// A library given to SetLibraries wins. Otherwise the current RenderSystem is asked on each call,
// so one that appears later is picked up; null when there is neither.
SpriteLibrary* UiRenderer::sprites() const {
    if (_sprites) return _sprites;
    RenderSystem* render = RenderSystem::Current();
    return render ? &render->sprites() : nullptr;
}

FontLibrary* UiRenderer::fonts() const {
    if (_fonts) return _fonts;
    RenderSystem* render = RenderSystem::Current();
    return render ? &render->fonts() : nullptr;
}

void UiRenderer::DrawCanvas(Canvas& canvas, Renderer& out) {
    (void)_ui;
    if (!canvas.isActiveAndEnabled()) return;
    UiDrawContext ctx(out, canvas, sprites(), fonts());
    DrawNode(canvas.gameObject(), ctx);
    ctx.Finish();
}

// Components are passed over twice: groups and masks first, elements after. This way a node's
// alpha and clip apply to its own elements wherever they stand in the component list.
void UiRenderer::DrawNode(GameObject& node, UiDrawContext& ctx) {
    if (!node.activeInHierarchy()) return;
    const UiDrawContext::State saved = ctx.state();
    const RectTransform* rt = RectTransform::Of(node);
    bool hasElements = false;
    for (const auto& c : node.components()) {
        Component* comp = c.get();
        if (auto* g = dynamic_cast<CanvasGroup*>(comp)) {
            if (g->enabled()) ctx.MultiplyAlpha(g->alpha);
        } else if (auto* m = dynamic_cast<RectMask*>(comp)) {
            if (m->enabled() && rt) ctx.PushClip(rt->CanvasBounds());
        } else if (dynamic_cast<UiElement*>(comp)) {
            hasElements = true;
        }
    }
    const auto& clip = ctx.clip();
    if (ctx.alpha() <= 0 || (clip && (clip->width <= 0 || clip->height <= 0))) {
        // Needed before leaving early, or the next siblings would be drawn with this node's alpha
        // and clip.
        ctx.Restore(saved);
        return;  // nothing of the subtree can show
    }
    // A node wholly outside the clip draws nothing itself; its children may still lie inside.
    if (hasElements && !(clip && rt && !clip->Overlaps(rt->CanvasBounds()))) {
        // An element may be disabled on its own, so each is checked here; hasElements only tells
        // that one exists.
        for (const auto& c : node.components())
            if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->isActiveAndEnabled()) e->Draw(ctx);
    }
    // Later siblings paint over earlier ones, which is why HitInSubtree in the event router goes
    // through children backwards.
    for (Transform* child : node.transform().children()) DrawNode(child->gameObject(), ctx);
    ctx.Restore(saved);
}

void UiRenderer::DrawOverlay(Renderer& out) {
    _inspector->Draw(out, fonts());
}

void UiRenderer::Observe(const InputEvent& event) {
    _inspector->Observe(event);
}

}  // namespace cb
