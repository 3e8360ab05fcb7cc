/*
 * Works in two stages. FixedUpdate turns the change in position since the last physics step into
 * the mirroring and the two controller parameters. LateUpdate takes whatever sprite the renderer
 * holds by then, reduces it to a key and swaps in the loaded sheet's sprite for that key. The
 * sheet is cached as a map and loaded again only when `SpriteSheetName` changes.
 */
#include "presentation/CharacterAppearance.h"

#include <cmath>

#include "config/ResourceManager.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

CharacterAppearance::SpriteSheet CharacterAppearance::LoadSheetFromArchive(const std::string& path) {
    SpriteSheet sheet;
    constexpr std::string_view head = "Characters/";
    constexpr std::string_view tail = "/spritesheet";
    std::string_view p = path;
    // The length test refuses an empty name and also "Characters/spritesheet", where head and tail
    // share the slash: 22 characters against 11 + 12 would make the length below wrap around.
    if (!p.starts_with(head) || !p.ends_with(tail) || p.size() <= head.size() + tail.size()) return sheet;
    // "Characters/chara_01/spritesheet" gives the prefix "chara_01_", so a sprite
    // "chara_01_walk_0" is filed under the key "walk_0".
    const std::string prefix = std::string(p.substr(head.size(), p.size() - head.size() - tail.size())) + "_";
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources || !resources->ab) return sheet;
    for (const std::string& name : resources->ab->Names(AssetKind::Sprite))
        if (name.size() > prefix.size() && name.starts_with(prefix)) sheet[name.substr(prefix.size())] = name;
    return sheet;
}

std::string CharacterAppearance::KeyOf(const SpriteSheet& sheet, const std::string& sprite) {
    if (sprite.empty()) return {};
    if (sheet.count(sprite)) return sprite;
    // Cuts at each "_" from the left, so longer suffixes are tried first: "chara_01_walk_0" is
    // looked up as "01_walk_0", then "walk_0", then "0".
    for (size_t at = sprite.find('_'); at != std::string::npos; at = sprite.find('_', at + 1)) {
        std::string key = sprite.substr(at + 1);
        if (!key.empty() && sheet.count(key)) return key;
    }
    return {};
}

void CharacterAppearance::LoadSheet() {
    auto load = [](const std::string& name) {
        const std::string path = SheetPath(name);
        return SheetLoader ? SheetLoader(path) : LoadSheetFromArchive(path);
    };
    // Records the name asked for, even if the fallback is what gets loaded; otherwise LateUpdate
    // would see a difference and reload every frame.
    _loadedName = SpriteSheetName;
    _sheet = load(SpriteSheetName);
    if (_sheet.empty()) {
        _sheet = load(kFallbackSheet);
        if (_sheet.empty())
            Log::Warningf("Sprite sheet '{}' has no sprites, nor has '{}'", SpriteSheetName, kFallbackSheet);
    }
}

SpriteRenderer* CharacterAppearance::Renderer() const {
    if (auto* r = gameObject().GetComponent<SpriteRenderer>()) return r;
    return gameObject().GetComponentInChildren<SpriteRenderer>(true);
}

void CharacterAppearance::SetFloat(std::string_view name, float value) {
    // The public field is updated before the optional setter runs, so a setter that reads it sees
    // the new value. Other names reach only the setter.
    if (name == "speed") speed = value;
    if (SetFloatParameter) SetFloatParameter(name, value);
}

void CharacterAppearance::SetInteger(std::string_view name, int value) {
    if (name == "orientation") orientation = value;
    if (SetIntegerParameter) SetIntegerParameter(name, value);
}

void CharacterAppearance::Awake() {
    ClaimInstance(this);
    // Starts from the current place, so the first physics step does not count the spawn position
    // as movement.
    _lastPosition = transform().position().xy();
    LoadSheet();
    SetFloat("speed", 0);
    SetInteger("orientation", 4);
}

void CharacterAppearance::FixedUpdate() {
    const Vec2 now = transform().position().xy();
    const float dx = now.x - _lastPosition.x;
    const float dy = now.y - _lastPosition.y;
    _lastPosition = now;
    // Set on every step, so standing still or moving straight up or down turns the mirroring off.
    if (SpriteRenderer* r = Renderer()) r->flipX = dx > 0;
    // The sum of both axes per physics step, not a straight-line distance or a rate per second: a
    // move of (0.3, -0.4) gives 0.7.
    SetFloat("speed", std::fabs(dx) + std::fabs(dy));
    int o = orientation;
    bool changed = false;
    // Later tests override earlier ones, so vertical movement wins on a diagonal: right and down
    // ends as 4. Without movement the last orientation stays.
    if (dx != 0) o = 2, changed = true;
    if (dy > 0) o = 0, changed = true;
    if (dy < 0) o = 4, changed = true;
    if (changed) SetInteger("orientation", o);
}

void CharacterAppearance::LateUpdate() {
    if (SpriteSheetName != _loadedName) LoadSheet();
    SpriteRenderer* r = Renderer();
    if (!r) return;
    const std::string key = KeyOf(_sheet, r->sprite);
    // A sprite with no counterpart in the sheet is left as it is.
    if (key.empty()) return;
    const std::string& skin = _sheet.at(key);
    if (r->sprite != skin) r->SetSprite(skin);
}

void CharacterAppearance::Register() {
    ComponentRegistry::Instance()
        .Register<CharacterAppearance>("CharacterAppearance")
        .Field("SpriteSheetName", &CharacterAppearance::SpriteSheetName);
}

}  // namespace cb
