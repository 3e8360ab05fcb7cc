// A skin swapper for a character drawn by an animation controller whose clips use the sprite names
// of one sheet: it feeds the controller its two parameters ("speed" from the distance moved each
// physics step, "orientation" 2 sideways, 0 up, 4 down), mirrors the sprite while moving right,
// and after every frame replaces the renderer's sprite by the sprite of the same name from the
// sheet `SpriteSheetName`, so the sheet picks the skin.
//
// A sheet "Characters/<name>/spritesheet" is the set of archive sprites named "<name>_<key>"; a
// sprite is matched across sheets by its key. A sheet with no sprites falls back to "chara_01".
// The engine's animation controller reads the parameters from `speed` and `orientation` (and
// through the two setters when they are bound).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/SingleInstance.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class SpriteRenderer;

class CharacterAppearance : public Component, public SingleInstance<CharacterAppearance> {
public:
    using SpriteSheet = std::map<std::string, std::string>;  // key → sprite name

    static constexpr const char* kFallbackSheet = "chara_01";

    CharacterAppearance() { ClaimInstance(this); }

    std::string SpriteSheetName;

    // The controller's parameters as last set.
    float speed = 0;
    int orientation = 4;
    std::function<void(std::string_view name, float value)> SetFloatParameter;
    std::function<void(std::string_view name, int value)> SetIntegerParameter;

    // Loads the sheet at a resource path; empty = the resource manager's archive.
    static inline std::function<SpriteSheet(const std::string& path)> SheetLoader;
    static std::string SheetPath(const std::string& name) { return "Characters/" + name + "/spritesheet"; }
    // Sprites of the archive named "<name>_<key>" for the path "Characters/<name>/spritesheet".
    static SpriteSheet LoadSheetFromArchive(const std::string& path);
    // The key of `sprite` in `sheet`: the sprite itself when it is a key, else its longest suffix
    // after a "_" that is one; empty when none is.
    static std::string KeyOf(const SpriteSheet& sheet, const std::string& sprite);

    const SpriteSheet& sheet() const { return _sheet; }
    const std::string& loadedSheetName() const { return _loadedName; }

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    static void Register();

private:
    void LoadSheet();
    SpriteRenderer* Renderer() const;
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);

    Vec2 _lastPosition;
    SpriteSheet _sheet;
    std::string _loadedName;
};

}  // namespace cb
