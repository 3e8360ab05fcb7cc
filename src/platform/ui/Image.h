// A picture on a UI node: a sprite from the archive (by name, through the render system's sprite
// library) tinted by `color`, or a flat `color` over the rectangle when `sprite` is empty.
//
// The C++ class is UiImage (cb::Image is the pixel buffer of the renderer); in templates and
// animation tracks the type is called "Image":
//
//   { "type": "Image", "sprite": "ui/panel", "color": [1, 1, 1, 1], "raycastTarget": true,
//     "imageType": 1, "border": [24, 24, 24, 24], "borderScale": 1 }
//
// imageType:
//   0 simple  — the sprite stretched over the rectangle (`preserveAspect` fits it inside instead,
//               centred);
//   1 sliced  — nine-slice: `border` = [left, bottom, right, top] in sprite pixels stays unscaled
//               (one sprite pixel = `borderScale` canvas units), the middle stretches; borders
//               wider than the rectangle shrink in proportion;
//   2 filled  — horizontal fill: the left (fillOrigin 0) or right (fillOrigin 1) `fillAmount`
//               share of the picture (or of the flat colour), cut, not squeezed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace cb {

struct Sprite;

// A nine-slice laid out in output pixels: the picture's size, its border widths (left, bottom,
// right, top) and the sprite's border widths.
struct SliceGeometry {
    int width = 0, height = 0;
    int left = 0, bottom = 0, right = 0, top = 0;
    int srcLeft = 0, srcBottom = 0, srcRight = 0, srcTop = 0;
};

class UiImage : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillOrigin { Left = 0, Right = 1 };

    static void Register();

    std::string sprite;
    Type imageType = Type::Simple;
    std::vector<float> border;  // [left, bottom, right, top] sprite pixels; sliced only
    float borderScale = 1;
    float fillAmount = 1;  // 0 … 1; filled only
    FillOrigin fillOrigin = FillOrigin::Left;
    bool preserveAspect = false;

    void Draw(UiDrawContext& ctx) override;

    // The sprite drawn, or null (looked up again when the name or the library's contents change).
    const Sprite* ResolveSprite(UiDrawContext& ctx);
    // Natural size in canvas units (one sprite pixel = one unit); zero without a sprite.
    Vec2 PreferredSize();

    // Times the nine-slice look was composed into one picture (tests and the bench).
    int sliceCompositions() const { return _slice.compositions; }

private:
    void DrawSliced(UiDrawContext& ctx, const RectTransform& rt, const Sprite& s);
    // An upright sliced image that keeps its pixel size is composed once into a picture of that
    // size and drawn with one unscaled copy (the software renderer's fast path) instead of nine
    // stretched pieces. A size is composed once it has stayed for a few frames, or has been drawn
    // a few times by any images (rows rebuilt every frame); a box being animated is drawn in
    // pieces. Composed pictures are shared by every image showing the same sprite, borders and
    // size.
    const Sprite* ComposedSlice(UiDrawContext& ctx, const Sprite& s, const std::string& key,
                                const SliceGeometry& g);
    static constexpr int kSliceSettleFrames = 3;
    struct SliceCache {
        std::string key;
        uint64_t generation = 0;
        const Sprite* composed = nullptr;
        int candidateWidth = 0, candidateHeight = 0, candidateFrames = 0;
        int compositions = 0;
    } _slice;
    std::string _resolvedName;
    uint64_t _resolvedGeneration = 0;
    const void* _resolvedLibrary = nullptr;
    const Sprite* _resolved = nullptr;
};

}  // namespace cb
