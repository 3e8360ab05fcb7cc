// The battle and home view: an orthographic 2D camera looking down at the x/y plane from its own
// transform's position. Its lens is given either as the number of world units across the screen
// (16.875 for the game) or as an orthographic size (half the visible height); the other extent
// follows from the output's aspect. It can follow a target transform and stay confined to a
// polygon.
//
// Confinement keeps the whole view rectangle inside the polygon's bounding box (exact for the
// rectangular bounds the levels use; a concave or slanted polygon confines to its box). When the
// view is larger than the box along an axis, the camera centres on the box along that axis.
//
// Screen positions are output pixels, (0, 0) at the top-left corner, y downwards.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"

namespace cb {

class World;

// The reference canvas the game is laid out for, and the world width it shows.
inline constexpr PixelSize kReferenceCanvas = {1080, 1920};
inline constexpr float kDefaultViewWidth = 16.875f;

enum class CameraLens {
    WidthInUnits = 0,      // `widthUnits` world units across
    OrthographicSize = 1,  // `orthographicSize` world units from the centre to the top edge
};

// How the camera maps the world onto a picture of a given size.
struct CameraView {
    Vec2 center;               // world point at the middle of the picture
    float pixelsPerUnit = 64;  // output pixels per world unit (both axes)
    PixelSize size = kReferenceCanvas;

    float HalfWidth() const { return size.width * 0.5f / pixelsPerUnit; }
    float HalfHeight() const { return size.height * 0.5f / pixelsPerUnit; }
    Vec2 WorldToScreen(Vec2 world) const {
        return {(world.x - center.x) * pixelsPerUnit + size.width * 0.5f,
                size.height * 0.5f - (world.y - center.y) * pixelsPerUnit};
    }
    Vec2 ScreenToWorld(Vec2 screen) const {
        return {(screen.x - size.width * 0.5f) / pixelsPerUnit + center.x,
                (size.height * 0.5f - screen.y) / pixelsPerUnit + center.y};
    }
};

class Camera2D : public Component, public RenderListNode {
public:
    static void Register();

    CameraLens lens = CameraLens::WidthInUnits;
    float widthUnits = kDefaultViewWidth;
    float orthographicSize = 15.0f;
    Color backgroundColor{0.11f, 0.12f, 0.15f, 1.0f};
    int depth = 0;  // the live camera with the lowest depth draws (ties: the one made first)

    Ref<Transform> target;       // followed in LateUpdate when set
    Vec2 followOffset;           // added to the target's position
    float followSmoothTime = 0;  // seconds to close most of the gap; 0 follows exactly
    std::vector<Vec2> confiner;  // world-space polygon; fewer than 3 points = unconfined

    // Lens in either form.
    void SetWidthUnits(float units);
    void SetOrthographicSize(float halfHeight);

    // The output the camera draws into; the render system keeps it up to date every frame.
    void SetViewportSize(PixelSize size);
    PixelSize viewportSize() const { return _viewport; }

    float HalfHeight() const;
    float HalfWidth() const;
    float PixelsPerUnit() const;
    Vec2 center() const;
    CameraView View() const { return ViewFor(_viewport); }
    CameraView ViewFor(PixelSize output) const;

    Vec2 WorldToScreen(Vec3 world) const { return View().WorldToScreen(world.xy()); }
    // z of the result is 0.
    Vec3 ScreenToWorld(Vec2 screen) const { return Vec3(View().ScreenToWorld(screen), 0); }

    void Follow(Transform* t) { target = Ref<Transform>(t); }
    void SetConfiner(std::vector<Vec2> polygon) { confiner = std::move(polygon); }
    // Moves to the target at once (no smoothing) and applies the confiner.
    void SnapToTarget();
    // Applies the confiner to the current position.
    void Confine();
    // The camera centre the confiner allows for a wanted centre.
    Vec2 ConfinedCenter(Vec2 wanted) const;

    // The camera that draws the current engine's world, or null.
    static Camera2D* Main();
    // The camera that draws `world`, or null.
    static Camera2D* ForWorld(const World& world);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    ~Camera2D() override;

private:
    void MoveTo(Vec2 c);
    PixelSize _viewport = kReferenceCanvas;
};

}  // namespace cb
