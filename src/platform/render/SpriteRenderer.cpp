/*
 * Turns a sprite name into a pointer through a library, keeps that answer while it still holds,
 * and derives the local size from it. Enabling puts the component on a shared render list;
 * disabling or destroying it takes it off.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/SpriteLibrary.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void SpriteRenderer::Register() {
    ComponentRegistry::Instance()
        .Register<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("order", &SpriteRenderer::order)
        .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
        .Field("pivot", &SpriteRenderer::pivot)
        .Field("drawMode", &SpriteRenderer::drawMode)
        .Field("size", &SpriteRenderer::size);
}

void SpriteRenderer::SetMaterialFloat(std::string_view name, float value) {
    // Overwriting an existing entry keeps names unique, so the lookups can stop at the first
    // match.
    for (auto& [key, v] : _materialFloats)
        if (key == name) {
            v = value;
            return;
        }
    _materialFloats.emplace_back(std::string(name), value);
}

float SpriteRenderer::GetMaterialFloat(std::string_view name) const {
    for (auto& [key, v] : _materialFloats)
        if (key == name) return v;
    // An unset name reads like one set to 0; HasMaterialFloat tells them apart.
    return 0;
}

bool SpriteRenderer::HasMaterialFloat(std::string_view name) const {
    for (auto& [key, v] : _materialFloats)
        if (key == name) return true;
    return false;
}

const Sprite* SpriteRenderer::Resolve(SpriteLibrary& library) {
    if (sprite.empty()) return nullptr;
    if (_cachedLibrary == &library && _cachedGeneration == library.generation() && _cachedName == sprite)
        return _cached;
    // A null answer is cached too, until the library, its generation or the name changes.
    _cached = library.Find(sprite);
    _cachedLibrary = &library;
    _cachedGeneration = library.generation();
    _cachedName = sprite;
    return _cached;
}

Vec2 SpriteRenderer::LocalSize(SpriteLibrary& library) {
    const Sprite* s = Resolve(library);
    if (!s) return {};
    // The sprite must resolve even here, though its pixel size is not used.
    if (drawMode == SpriteDrawMode::Sized) return size;
    // The floor also catches zero and negative values: 64 pixels at 32 give 2 units, at 0 they
    // give 640000.
    float ppu = pixelsPerUnit > 1e-4f ? pixelsPerUnit : 1e-4f;
    return {s->width() / ppu, s->height() / ppu};
}

void SpriteRenderer::OnEnable() {
    RenderList<SpriteRenderer>::Add(this);
}
void SpriteRenderer::OnDisable() {
    RenderList<SpriteRenderer>::Remove(this);
}
SpriteRenderer::~SpriteRenderer() {
    RenderList<SpriteRenderer>::Remove(this);
}

}  // namespace cb
