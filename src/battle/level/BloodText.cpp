/*
 * Shows a floating number and times its end. Set places the root, writes the value, restarts the
 * clock and the animation and activates the root; Update then counts up to the duration,
 * deactivates the root and calls Recovery. Since Set renews all of that state, the same object can
 * be shown again and again.
 */
#include "battle/level/BloodText.h"

#include <string>

#include "battle/level/HeroLevelManager.h"
#include "platform/anim/AnimClip.h"
#include "platform/anim/UiAnimator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/WorldText.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiCamera.h"

namespace cb {

namespace {
// The parent is what gets moved and hidden; a number without a parent stands for itself.
GameObject& RootOf(BloodText& t) {
    Transform* parent = t.transform().parent();
    return parent ? parent->gameObject() : t.gameObject();
}

// Puts the UI node `rect` (anchors together) so that its pivot lies on the canvas point `at`.
void PlaceOnCanvas(RectTransform& rect, Canvas& canvas, Vec2 at) {
    RectTransform* parent = rect.parentRect();
    if (!parent) parent = canvas.rectTransform();
    if (!parent) return;
    const std::optional<Vec2> local = parent->CanvasToLocal(at);
    if (!local) return;
    const UiRect& area = parent->rect();
    // anchoredPosition counts from the anchor, not from the parent's origin. With area.x -100,
    // width 200 and anchorMin.x 0 the anchor is at -100, so a local x of 30 becomes an offset of
    // 130.
    const Vec2 anchor{area.x + rect.anchorMin.x * area.width, area.y + rect.anchorMin.y * area.height};
    rect.anchoredPosition = *local - anchor;
}
}  // namespace

void BloodText::FindParts() {
    if (_found) return;
    // Set even when nothing is found, so the search never repeats.
    _found = true;
    _texts = gameObject().GetComponentsInChildren<Text>(true);
    _animator = gameObject().GetComponent<UiAnimator>();
}

void BloodText::Set(Vec2 startPos, int value) {
    FindParts();
    GameObject& root = RootOf(*this);
    RectTransform* rect = root.GetComponent<RectTransform>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (rect && canvas)
        PlaceOnCanvas(*rect, *canvas,
                      level ? level->WorldToCanvasPoint(Vec3(startPos, 0), *canvas)
                            : WorldToCanvas(*canvas, CameraView{}, startPos));
    else
        root.transform().SetPosition(Vec3(startPos, 0));
    text = std::to_string(value);
    for (Text* shown : _texts) shown->text = text;
    if (auto* shown = gameObject().GetComponent<WorldText>()) shown->SetText(text);
    // A reused number still holds the time of its last showing and would otherwise hide at once.
    passedSec = 0;
    if (_animator) {
        const std::vector<const AnimClip*> clips = _animator->clips();
        if (!clips.empty() && clips.front()) {
            durationSec = clips.front()->length;
            _animator->Play(clips.front()->name, 0.0f);
        }
    }
    root.SetActive(true);
}

void BloodText::Update() {
    passedSec += Time::deltaTime();
    if (passedSec < durationSec) return;
    // Hidden before Recovery runs, so a number that goes back to its pool is already inactive.
    RootOf(*this).SetActive(false);
    if (Recovery) Recovery(*this);
}

void BloodText::Register() {
    ComponentRegistry::Instance()
        .Register<BloodText>("BloodText")
        .Field("text", &BloodText::text)
        .Field("durationSec", &BloodText::durationSec);
}

}  // namespace cb
