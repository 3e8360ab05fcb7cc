// Turns the horizontal scroll view on the same node into a carousel: after the player lets go
// and the content has slowed to `triggerSpeed`, it glides to the nearest item and reports the item
// selected (`UIShow`); a new drag clears the selection (`UIHide`). The stage select is built on it.
//
// Positions are the scroll view's normalised horizontal position (0 = first item at the left,
// 1 = last): with n items they are 0, 1/(n−1), …, 1, and a glide covers half a spacing in
// `adsorbTime` seconds. Speeds are measured on the frames' real time, as the scroll view moves.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandlers.h"

namespace cb {

class RectTransform;
class ScrollView;

class AutoAdsorbScroll : public Component, public IBeginDragHandler, public IEndDragHandler {
public:
    Ref<ScrollView> scrollRect;
    Ref<RectTransform> content;
    int itemCount = 0;
    std::vector<float> eachItemPosRatio;
    float scrollTotalWidth = 0;       // content width minus the view's: the scrollable distance
    float lastPosR = 0;               // position seen at the previous coasting check
    int curIndex = 0;                 // selected item; -1 while the player drags
    bool inertiaRuning = false;       // coasting after a drag
    bool autoAdsorb = false;          // gliding to curIndex
    float adsorbSpeed = 0;            // normalised units per second
    float adsorbPer = 0;              // this frame's share of the remaining glide
    bool calculated = false;          // the coasting check ran in this frame
    std::function<void(int)> UIShow;  // a glide ended on item curIndex
    std::function<void()> UIHide;     // a drag began

    // Settings.
    float triggerSpeed = 500;  // coasting speed (units per second) at or below which the glide starts
    float adsorbTime = 0.15f;  // seconds a glide over half a spacing takes

    int CurSelectedIndex() const { return curIndex; }
    void SetCurSelectedIndex(int index) { curIndex = index; }

    // After the content's items are in place: measures them, hooks the scroll view and jumps to the
    // game's selected stage.
    void Init();
    // Glides to item `index` as if a drag had settled there (UIHide now, UIShow on arrival); an
    // index outside the items is ignored. For the arrows and taps that move the carousel.
    void GlideTo(int index);
    // The item whose position is nearest to the content's position now (the first on a tie); 0
    // without items.
    int NearestIndex() const;

    void OnBeginDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void Update() override;

    static void Register();

private:
    // Runs on every position change and at drag end, at most once per frame.
    void CheckCoasting();
    float Position() const;
    void SetPosition(float pos);
};

}  // namespace cb
