// Sits on the battle's follow camera (the "virtualcamera" child of the main camera, carrying a
// Camera2D). While enabled it answers camera events: SetTargetCharacter makes the camera follow
// that combatant and confines the view to the polygon of the current level's "confiner" node.
// Other event types change nothing.
//
// It also keeps the battle's zoom rule: the orthographic size (half the view height) is
// (screen height ÷ screen width) × 15 ÷ 1.7777778, so the view is always 16.875 world units
// across whatever the screen's aspect; it is applied at start and whenever the output changes size.
#pragma once

#include <vector>

#include "app/HeroGameEvents.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Renderer.h"

namespace cb {

class Camera2D;
class GameObject;
class HeroCharacter;

class CameraFollow : public Component {
public:
    Ref<HeroCharacter> Target;   // the combatant followed
    Ref<GameObject> mainCamera;  // the scene object "MainCamera", looked up at start
    bool keepZoomRule = true;    // re-apply the zoom rule when the output changes size

    static constexpr float kHalfHeightAtSixteenByNine = 15.0f;
    static constexpr float kSixteenByNine = 1.7777778f;
    // The zoom rule; a size with no area counts as the reference canvas 1080 × 1920.
    static float OrthographicSizeFor(PixelSize screen);

    // Handles one camera event (what the event bus delivers while enabled).
    void OnCameraEvent(const HeroCameraEvent& e);

    // The Camera2D on this object (or the first below it), or null.
    Camera2D* VirtualCamera() const;
    // The current level's "confiner" polygon in world points; empty when there is no level or no
    // such polygon.
    static std::vector<Vec2> LevelConfiner();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    static void Register();

private:
    void ApplyZoomRule(Camera2D& camera);

    EventListener<HeroCameraEvent> _listener;
    PixelSize _zoomAppliedFor{0, 0};
};

}  // namespace cb
