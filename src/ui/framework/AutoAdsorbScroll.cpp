/*
 * Snaps a horizontal scroll view to its items. Init measures the items and listens to the scroll
 * view; a drag then sets curIndex to -1, which arms CheckCoasting. Once the content is slow
 * enough, that check picks the nearest item and sets autoAdsorb, and Update moves the content
 * there frame by frame until UIShow reports the arrival. GlideTo enters the same path at the
 * glide, without a drag.
 */
#include "ui/framework/AutoAdsorbScroll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "ui/framework/ScreenHost.h"

namespace cb {

float AutoAdsorbScroll::Position() const {
    const ScrollView* view = scrollRect.Get();
    return view ? view->horizontalNormalizedPosition() : 0;
}

void AutoAdsorbScroll::SetPosition(float pos) {
    if (ScrollView* view = scrollRect.Get()) view->SetHorizontalNormalizedPosition(pos);
}

void AutoAdsorbScroll::Init() {
    ScrollView* view = gameObject().GetComponent<ScrollView>();
    scrollRect = Ref<ScrollView>(view);
    content = view ? view->content : Ref<RectTransform>();
    itemCount = 0;
    RectTransform* c = content.Get();
    // Inactive children take no place in the carousel, so an item's index counts active children
    // only.
    if (c)
        for (Transform* child : c->transform().children())
            if (child->gameObject().activeSelf()) ++itemCount;
    const RectTransform* own = RectTransform::Of(gameObject());
    scrollTotalWidth = (c ? c->rect().width : 0) - (own ? own->rect().width : 0);

    eachItemPosRatio.clear();
    // Five items are 0.25 apart, at 0, 0.25, 0.5, 0.75 and 1, and the glide speed is 0.125 / 0.15,
    // about 0.83 per second. A single item gets position 0 and speed 0.
    const float spacing = itemCount >= 2 ? 1.0f / static_cast<float>(itemCount - 1) : 0.0f;
    for (int i = 0; i < itemCount; ++i) eachItemPosRatio.push_back(static_cast<float>(i) * spacing);
    adsorbSpeed = spacing * 0.5f / adsorbTime;

    if (view) {
        // Keeps a second Init from adding a second listener, but also removes listeners that
        // others put on this scroll view.
        view->onValueChanged.RemoveAllListeners();
        Ref<AutoAdsorbScroll> self(this);
        view->onValueChanged.AddListener([self](Vec2) {
            if (AutoAdsorbScroll* s = self.Get()) s->CheckCoasting();
        });
    }

    const auto& chosen = ScreenHost::Installed().StageIndex;
    // Set before the jump, because a curIndex of 0 or more makes CheckCoasting ignore position
    // changes. The jump does not call UIShow; a caller that needs the first selection reads
    // curIndex.
    curIndex = chosen ? chosen().value_or(0) : 0;
    if (curIndex >= 0 && curIndex < static_cast<int>(eachItemPosRatio.size()))
        SetPosition(eachItemPosRatio[curIndex]);
}

void AutoAdsorbScroll::OnBeginDrag(const PointerEventData& /*e*/) {
    // With inertiaRuning off, CheckCoasting only records positions, so holding the content still
    // under the finger does not start a glide.
    inertiaRuning = false;
    autoAdsorb = false;
    curIndex = -1;
    if (UIHide) UIHide();
}

void AutoAdsorbScroll::OnEndDrag(const PointerEventData& /*e*/) {
    inertiaRuning = true;
    CheckCoasting();
}

void AutoAdsorbScroll::CheckCoasting() {
    // A second check in the same frame would compare with the position just stored, measure almost
    // no speed and start the glide too early.
    if (curIndex >= 0 || calculated) return;
    calculated = true;
    const float pos = Position();
    const float dt = Time::unscaledDeltaTime();
    const float moved = scrollTotalWidth * std::fabs(pos - lastPosR);
    // With a scrollable width of 2000, a move of 0.01 in 0.02 s is 20 units, or 1000 per second,
    // and coasting goes on at the default trigger of 500. A move of 0.004 gives 400 and starts the
    // glide. With no time elapsed, any movement counts as too fast.
    const float speed = dt > 0 ? moved / dt : (moved > 0 ? std::numeric_limits<float>::infinity() : 0.0f);
    if (!inertiaRuning || speed > triggerSpeed) {
        lastPosR = pos;
        return;
    }
    if (eachItemPosRatio.empty()) return;
    curIndex = NearestIndex();
    inertiaRuning = false;
    autoAdsorb = true;
    // The glide takes over from the scroll view's own coasting.
    if (ScrollView* view = scrollRect.Get()) view->StopMovement();
}

int AutoAdsorbScroll::NearestIndex() const {
    const float pos = Position();
    int nearest = 0;
    for (int i = 1; i < static_cast<int>(eachItemPosRatio.size()); ++i)
        if (std::fabs(eachItemPosRatio[i] - pos) < std::fabs(eachItemPosRatio[nearest] - pos)) nearest = i;
    return nearest;
}

void AutoAdsorbScroll::GlideTo(int index) {
    if (index < 0 || index >= static_cast<int>(eachItemPosRatio.size())) return;
    if (ScrollView* view = scrollRect.Get()) view->StopMovement();
    inertiaRuning = false;
    curIndex = index;
    autoAdsorb = true;
    if (UIHide) UIHide();
}

void AutoAdsorbScroll::Update() {
    // Reopens the once-per-frame check. It has to come before the stopped-content test below,
    // which would otherwise be turned away.
    calculated = false;
    // Coasting into an end stops the content without a last slow step; a stopped content is slow
    // enough, so the glide starts from there instead of never.
    if (inertiaRuning && curIndex < 0)
        if (const ScrollView* view = scrollRect.Get(); view && !view->dragging() && view->velocity == Vec2{})
            CheckCoasting();
    if (!autoAdsorb) return;
    // SetCurSelectedIndex can change the index in the middle of a glide; one outside the items
    // ends the glide without UIShow.
    if (curIndex < 0 || curIndex >= static_cast<int>(eachItemPosRatio.size())) {
        autoAdsorb = false;
        return;
    }
    const float pos = Position();
    const float target = eachItemPosRatio[curIndex];
    const float distance = std::fabs(pos - target);
    // A single item has no spacing to glide over: it lands at once.
    adsorbPer = distance > 0 && adsorbSpeed > 0
                    ? std::min(1.0f, adsorbSpeed * Time::unscaledDeltaTime() / distance)
                    : 1.0f;
    // The share grows as the distance shrinks, so the speed stays constant: at 0.83 per second and
    // 0.02 s a frame, 0.1 left gives a share of about 0.17. The last step writes the target
    // itself, so no rounding error remains.
    SetPosition(adsorbPer >= 1 ? target : std::clamp(pos + (target - pos) * adsorbPer, 0.0f, 1.0f));
    if (adsorbPer >= 1) {
        // Cleared before the callback, so that UIShow may call GlideTo and start another glide.
        autoAdsorb = false;
        if (UIShow) UIShow(curIndex);
    }
}

void AutoAdsorbScroll::Register() {
    ComponentRegistry::Instance()
        .Register<AutoAdsorbScroll>("AutoAdsorbScroll")
        .Field("triggerSpeed", &AutoAdsorbScroll::triggerSpeed)
        .Field("adsorbTime", &AutoAdsorbScroll::adsorbTime);
}

}  // namespace cb
