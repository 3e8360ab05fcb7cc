/*
 * Plays one run of a notice bar as a small state machine stepped by Update. Run rewinds alpha,
 * hold time, position and the two flags, so the same bar can be run again after it has been handed
 * back. bRun gates the whole step, and bIn tells the rising and holding half from the fading half.
 */
#include "ui/framework/WindowRemind.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace cb {

void WindowRemind::Run() {
    group = Ref<CanvasGroup>(gameObject().GetComponent<CanvasGroup>());
    if (CanvasGroup* g = group.Get()) g->alpha = 0;
    totalTime = 0;
    if (RectTransform* rt = RectTransform::Of(gameObject())) {
        rt->anchoredPosition = {0, 120};
        // Only the x offsets are zeroed; each y is read back and rewritten, so the bar's height
        // and the 120 set above survive.
        rt->SetOffsetMin({0, rt->offsetMin().y});
        rt->SetOffsetMax({0, rt->offsetMax().y});
    }
    transform().SetLocalScale({1, 1, 1});
    bRun = true;
    bIn = true;
}

void WindowRemind::Update() {
    if (!bRun) return;
    const float dt = Time::unscaledDeltaTime();
    if (RectTransform* rt = RectTransform::Of(gameObject()))
        rt->anchoredPosition.y += UpSpeed * kCanvasUnitsPerUnit * dt;
    CanvasGroup* g = group.Get();
    if (!g) return;
    if (bIn) {
        g->alpha = std::min(1.0f, g->alpha + InSpeed * dt);
        if (g->alpha >= 1) {
            // The frame that reaches full alpha already counts towards the hold: with steps of
            // 0.04 s and ChangeTime 0.1, the total goes 0.04, 0.08, 0.12 and the third frame ends
            // it.
            totalTime += dt;
            if (totalTime >= ChangeTime) bIn = false;
        }
    } else {
        g->alpha = std::max(0.0f, g->alpha - OutSpeed * dt);
        if (g->alpha <= 0) {
            // Cleared before the callback, so a Close that calls Run again is not undone here.
            bRun = false;
            if (Close) Close(&gameObject());
        }
    }
}

void WindowRemind::Register() {
    ComponentRegistry::Instance()
        .Register<WindowRemind>("WindowRemind")
        .Field("UpSpeed", &WindowRemind::UpSpeed)
        .Field("InSpeed", &WindowRemind::InSpeed)
        .Field("OutSpeed", &WindowRemind::OutSpeed)
        .Field("ChangeTime", &WindowRemind::ChangeTime);
}

}  // namespace cb
