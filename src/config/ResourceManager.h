// The resource manager: copies the packaged resource archive (res.pakvoab) into the data folder at
// start-up, opens the working copy and answers every load by asset name — templates instanced into
// the current scene, sprites, and the table texts (deciphered when enciphered) that feed the
// configuration loader. A single instance that lives for the whole run.
//
// Start-up fills in packagedArchivePath, dataFolder and tableKey (Configure does all three and the
// table IV), calls Init and waits until OK is true. The packaged archive must be a regular file.
// The copy is made when the working copy differs from it (replaced atomically) and skipped when
// both are the same; unfinished copies that an interrupted start left behind are removed first.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/SingleInstance.h"
#include "config/ConfigLoader.h"
#include "platform/app/Settings.h"
#include "platform/archive/Archive.h"
#include "platform/core/Component.h"
#include "platform/crypto/Bytes.h"
#include "platform/routine/Routine.h"

namespace cb {

// A sprite (or material) as the archive holds it: the encoded image bytes under its name. The
// renderer turns these into textures; until then callers get the bytes.
struct SpriteAsset {
    std::string name;
    Bytes bytes;
};

class ResourceManager : public Component, public SingleInstance<ResourceManager> {
public:
    static constexpr const char* kArchiveFileName = "res.pakvoab";

    ResourceManager() { ClaimInstance(this); }

    // The opened working copy; none until ReleaseConfig has opened it.
    std::unique_ptr<Archive> ab;
    // True once the archive is open.
    bool OK = false;
    // Why the last ReleaseConfig failed (empty while none has failed); start-up reports it.
    std::string releaseError;

    // Set by start-up before Init.
    std::string packagedArchivePath;  // the read-only packaged copy
    std::string dataFolder;           // the writable folder that receives the working copy
    std::string tableKey = std::string(kDefaultTableKey);  // key text of enciphered tables

    // Sets the three fields above and the table IV of StringEncryption from resolved settings.
    void Configure(std::string packagedArchive, std::string dataFolderPath, const Settings& settings);

    // Starts ReleaseConfig unless the archive is already open or a copy is already under way.
    void Init();

    // "file://" URL of the packaged copy, the source of the copy.
    std::string PackagedCopyUrl() const;
    // <dataFolder>/res.pakvoab, where the copy goes.
    std::string WorkingCopyPath() const;

    // A new instance of the template `name` in the current scene (under `parent` when given), or null:
    // "null ab" is logged when the archive is not open yet, "path:<name> null object" whenever no
    // instance could be made.
    GameObject* InstancePrefab(std::string_view name, Transform* parent = nullptr);
    // Each is exactly InstancePrefab; the names only say what the caller expects.
    GameObject* LoadSkillAnim(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadSoundEffect(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadLevel(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadCharacter(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadAICharacter(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadBullet(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadBattleItem(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadAnimation(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadMiniMap(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadUI(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }
    GameObject* LoadCommonUI(std::string_view name, Transform* parent = nullptr) {
        return InstancePrefab(name, parent);
    }

    // The sprite `name`, without instancing; none when it is missing (silently) or the archive is not
    // open ("null ab").
    std::optional<SpriteAsset> LoadSprite(std::string_view name);
    std::optional<SpriteAsset> LoadUISprite(std::string_view name) { return LoadSprite(name); }
    // A drawing material; for now a material is its texture, stored as the sprite of the same name.
    std::optional<SpriteAsset> LoadMaterial(std::string_view name) { return LoadSprite(name); }

    // The text of the table `name`, deciphered with tableKey when its first character is "!". None
    // when the archive is not open or holds no such table (the table loader names it in its error).
    // An enciphered text that does not decipher into JSON (a wrong key or IV) comes back as it is
    // stored, still beginning with "!", for the table loader to report.
    std::optional<std::string> LoadJson(std::string_view name);
    // LoadJson as the table loader's text provider (for HeroDataManager::Init). Reads as "no table"
    // once this manager is gone.
    TableTextProvider TableProvider();

    // Keeps the manager's object through scene changes.
    void Awake() override;

    static void Register();

private:
    Routine ReleaseConfig();
    // Points the engine's templates and scenes at the open archive.
    void ConnectEngine();

    RoutineHandle _release;  // the ReleaseConfig under way, if any
};

}  // namespace cb
