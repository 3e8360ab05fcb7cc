/*
 * Connects camera events to the Camera2D found on or below this object. A SetTargetCharacter event
 * stores the target, passes its transform to the camera and rebuilds the confiner from the current
 * level. Separately, Update compares the viewport size with the one last zoomed for and reapplies
 * the zoom rule when they differ.
 */
#include "presentation/CameraFollow.h"

#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Camera2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

float CameraFollow::OrthographicSizeFor(PixelSize screen) {
    if (screen.width <= 0 || screen.height <= 0) screen = kReferenceCanvas;
    // A 1080 × 2400 screen gives 2.2222 × 15 ÷ 1.7777778 = 18.75, while 1080 × 1920 gives 15. The
    // check above also keeps the width from being a zero divisor.
    return static_cast<float>(screen.height) / static_cast<float>(screen.width) * kHalfHeightAtSixteenByNine /
           kSixteenByNine;
}

Camera2D* CameraFollow::VirtualCamera() const {
    if (auto* cam = gameObject().GetComponent<Camera2D>()) return cam;
    return gameObject().GetComponentInChildren<Camera2D>(true);
}

std::vector<Vec2> CameraFollow::LevelConfiner() {
    std::vector<Vec2> out;
    HeroLevelManager* level = HeroLevelManager::Instance();
    GameObject* map = level ? level->Level.Get() : nullptr;
    Transform* node = map ? map->transform().Find(HeroLevelManager::kConfinerNode) : nullptr;
    auto* shape = node ? node->gameObject().GetComponent<PolygonCollider2D>() : nullptr;
    if (!shape) return out;
    out.reserve(shape->points.size());
    // The collider's offset is added before the transform, so it counts in the node's local space
    // and moves, turns and scales with the node.
    for (Vec2 p : shape->points) out.push_back(node->TransformPoint(Vec3(p + shape->offset, 0)).xy());
    return out;
}

void CameraFollow::OnEnable() {
    // The listener holds a Ref and looks it up on each event, so an event that arrives after the
    // component is gone does nothing.
    Ref<CameraFollow> self(this);
    _listener.Listen([self](const HeroCameraEvent& e) {
        if (CameraFollow* me = self.Get()) me->OnCameraEvent(e);
    });
}

void CameraFollow::OnDisable() {
    _listener.Stop();
}

void CameraFollow::Start() {
    World& world = gameObject().world();
    GameObject* cam = world.Find("MainCamera");
    if (!cam) cam = world.Find("Main Camera");  // the battle scene's spelling
    mainCamera = Ref<GameObject>(cam);
    // Applied whatever `keepZoomRule` says; that flag governs only the reapplying in Update.
    if (Camera2D* camera = VirtualCamera()) ApplyZoomRule(*camera);
}

void CameraFollow::Update() {
    if (!keepZoomRule) return;
    Camera2D* camera = VirtualCamera();
    if (!camera) return;
    PixelSize now = camera->viewportSize();
    if (now.width != _zoomAppliedFor.width || now.height != _zoomAppliedFor.height) ApplyZoomRule(*camera);
}

void CameraFollow::ApplyZoomRule(Camera2D& camera) {
    // Keeps the raw viewport size, even one with no area, so Update does not reapply the rule
    // every frame while that size lasts.
    _zoomAppliedFor = camera.viewportSize();
    camera.SetOrthographicSize(OrthographicSizeFor(_zoomAppliedFor));
}

void CameraFollow::OnCameraEvent(const HeroCameraEvent& e) {
    if (e.EventType != HeroCameraEventTypes::SetTargetCharacter) return;
    // Stored before the camera lookup, so the target is remembered even when there is no camera to
    // steer.
    Target = e.TargetCharacter;
    Camera2D* camera = VirtualCamera();
    if (!camera) return;
    HeroCharacter* target = Target.Get();
    // An empty target is passed on as null instead of leaving the camera on the previous
    // combatant.
    camera->Follow(target ? &target->transform() : nullptr);
    // The event's own bounds are not used: the view stays inside the current level's confiner.
    // With no level confiner (fewer than three points) the view is unconfined.
    camera->SetConfiner(LevelConfiner());
}

// `mainCamera` is not registered as a field because Start overwrites it with its own lookup.
void CameraFollow::Register() {
    ComponentRegistry::Instance()
        .Register<CameraFollow>("CameraFollow")
        .Field("Target", &CameraFollow::Target)
        .Field("keepZoomRule", &CameraFollow::keepZoomRule);
}

}  // namespace cb
