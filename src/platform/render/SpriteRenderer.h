// Draws one sprite at its object's position: a picture from the sprite library by name, tinted by
// a colour (alpha fades it), mirrored when the object's transform is mirrored (the facing flip) or
// `flipX` is set, rotated and scaled with the transform.
//
// Size: in the simple mode the picture is its pixel size divided by `pixelsPerUnit` world units;
// in the sized mode it is stretched to `size` world units (a health bar sets its width from 0 to
// 1). Both are multiplied by the transform's scale. `pivot` is the point of the picture that sits
// on the object's position: (0, 0) bottom-left, (0.5, 0.5) the centre, (1, 1) top-right.
//
// Drawing order: lower `order` first; equal orders draw the higher object (larger world y) first,
// so what stands lower on the screen covers what stands behind it; then the one made first.
//
// Material parameters: "_GlowIntensityHurt" flashes the sprite's shape red and
// "_GlowIntensityReady" yellow, additively, at strength min(value, 1).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderList.h"

namespace cb {

struct Sprite;
class SpriteLibrary;

inline constexpr std::string_view kGlowIntensityHurt = "_GlowIntensityHurt";
inline constexpr std::string_view kGlowIntensityReady = "_GlowIntensityReady";

enum class SpriteDrawMode {
    Simple = 0,  // natural size: pixels ÷ pixelsPerUnit
    Sized = 1,   // stretched to `size` world units
};

class SpriteRenderer : public Component, public RenderListNode {
public:
    static void Register();

    std::string sprite;  // sprite name; empty draws nothing
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int order = 0;
    float pixelsPerUnit = 100.0f;
    Vec2 pivot{0.5f, 0.5f};
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vec2 size{1.0f, 1.0f};  // world units in the sized mode (before the transform's scale)

    // Copies into the name already held: an animation puts a new frame every few steps.
    void SetSprite(std::string_view name) { sprite.assign(name); }
    void ClearSprite() { sprite.clear(); }

    // Material float parameters by name; unknown names are kept too (and have no effect).
    void SetMaterialFloat(std::string_view name, float value);
    float GetMaterialFloat(std::string_view name) const;  // 0 when never set
    bool HasMaterialFloat(std::string_view name) const;

    // Resolved through `library` and remembered until the name or the library's pictures change.
    const Sprite* Resolve(SpriteLibrary& library);
    // World size of the picture before the transform's scale (0 when it has no picture).
    Vec2 LocalSize(SpriteLibrary& library);

    void OnEnable() override;
    void OnDisable() override;
    ~SpriteRenderer() override;

private:
    std::vector<std::pair<std::string, float>> _materialFloats;
    // Resolve cache.
    const SpriteLibrary* _cachedLibrary = nullptr;
    uint64_t _cachedGeneration = 0;
    std::string _cachedName;
    const Sprite* _cached = nullptr;
};

}  // namespace cb
