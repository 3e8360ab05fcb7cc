/*
 * Turns the crystal box button's place on the UI canvas into a world point with z 0. The returned
 * function holds both nodes by Ref and looks up rectangle, canvas and camera on each call, so a
 * moved camera or button is followed.
 */
#include "ui/battle/CollectTarget.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiCamera.h"

namespace cb {

namespace {

Camera2D* BattleCamera(GameObject* node) {
    if (node) {
        if (Transform* v = node->transform().Find("virtualcamera"))
            if (auto* cam = v->gameObject().GetComponent<Camera2D>()) return cam;
        if (auto* cam = node->GetComponent<Camera2D>()) return cam;
    }
    return Camera2D::Main();
}

}  // namespace

std::function<std::optional<Vec3>()> CollectTargetOf(Ref<GameObject> button, Ref<GameObject> camera) {
    return [button, camera]() -> std::optional<Vec3> {
        GameObject* node = button.Get();
        const RectTransform* rt = node && node->activeInHierarchy() ? RectTransform::Of(*node) : nullptr;
        const Canvas* canvas = rt ? rt->canvas() : nullptr;
        if (!canvas) return std::nullopt;
        const Vec2 centre = rt->CanvasBounds().center();
        Camera2D* cam = BattleCamera(camera.Get());
        // With no camera at all a default view is used; the result is empty just for a missing,
        // hidden or canvas-less button.
        const CameraView view = cam ? cam->ViewFor(PixelSizeOf(*canvas)) : CameraView{};
        return Vec3(CanvasToWorld(*canvas, view, centre), 0);
    };
}

}  // namespace cb
