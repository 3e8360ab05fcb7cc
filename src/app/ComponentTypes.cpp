/*
 * Makes the program's component kinds known by name, so that scene and template documents can list
 * them under "type" and have them built. One function does it all, running from the engine's own
 * kinds through managers, level, combatants and weapons to the UI. Most entries are a class's
 * static Register call, while a few calls stand for a whole group. On the way it also gives the
 * animation library its text source, which reads from the resource manager's archive at the time a
 * name is asked for.
 */
#include "app/ComponentTypes.h"

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "app/TestUI.h"
#include "battle/characters/BloodBar.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroAIMoveController.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/NearCheck.h"
#include "battle/characters/PickUpCheck.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/BloodText.h"
#include "battle/level/DropItem.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/BulletDamage.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponTestMode.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "pathgrid/LevelTilemap.h"
#include "pathgrid/PathFinder.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimRegistration.h"
#include "platform/archive/Archive.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Joystick.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TileLayerRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiComponents.h"
#include "presentation/PresentationLinks.h"
#include "record/PlayerSettings.h"
#include "services/HttpManager.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/HomeAttributeWindows.h"
#include "ui/battle/PrepareArea.h"
#include "ui/framework/AutoAdsorbScroll.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/SettingsPanel.h"
#include "ui/framework/WindowRemind.h"
#include "ui/framework/WindowReward.h"
#include "ui/home/Home_BottomNavigationBar.h"
#include "ui/home/Home_Connecting.h"
#include "ui/home/Home_Main.h"
#include "ui/home/Home_Main_ProgressReward.h"
#include "ui/home/Home_Main_StageSelect.h"
#include "ui/home/Home_Support.h"
#include "ui/home/Home_SupportItem.h"
#include "ui/home/Home_TopResourcesBar.h"
#include "ui/home/StartScene.h"

namespace cb {

// Call this before loading a scene or template that names these kinds, since a kind the registry
// does not know is reported as an unknown type instead of being built. A new component class needs
// its own call here, or a place in one of the group functions called below.
void RegisterGameComponentTypes() {
    // Engine kinds.
    AudioSource::Register();
    Joystick::Register();
    CircleCollider2D::Register();
    PolygonCollider2D::Register();
    Rigidbody2D::Register();
    Camera2D::Register();
    LineRenderer::Register();
    SpriteRenderer::Register();
    TileLayerRenderer::Register();
    WorldText::Register();
    // This call and the next each register a group, so look inside them before concluding that a
    // UI or animation kind is missing from this list.
    RegisterUiComponentTypes();
    RegisterAnimComponentTypes();
    // Animators read their controllers and clips from the archive's "anim" assets.
    AnimLibrary::Default().SetSource([](const std::string& name) -> std::optional<std::string> {
        // Looked up on every request and not captured, so the source can be installed here before
        // a resource manager exists, and a request made later finds whichever instance is current
        // then.
        ResourceManager* rm = ResourceManager::Instance();
        // A request that comes before the manager exists, or while it holds no archive, gets an
        // empty optional; without this check the next line would go through a null pointer.
        if (!rm || !rm->ab) return std::nullopt;
        // Archive names are kept per asset kind, so a name is searched among the Anim assets only.
        return rm->ab->ReadText(AssetKind::Anim, name);
    });

    // Game shell and run-long managers.
    Const::Register();
    HeroGameManager::Register();
    TestUI::Register();
    HttpManager::Register();
    PlayerSettings::Register();
    ResourceManager::Register();
    // Registered directly with the registry, so the string is the name documents must use;
    // renaming the class would not change it.
    ComponentRegistry::Instance().Register<HeroDataManager>("HeroDataManager");

    // Battle level and path grid.
    HeroLevelManager::Register();
    BloodText::Register();
    DropItem::Register();
    // LevelGrid and LevelTileLayer have no header of their own name among the includes, so an
    // include that looks unused may still supply a kind registered here.
    LevelGrid::Register();
    LevelTileLayer::Register();
    PathFinder::Register();
    Battle_Main::Register();
    PrepareArea::RegisterTypes();
    Shop_Window::Register();
    RegisterHomeAttributeWindows();

    // Combatants.
    HeroCharacter::Register();
    CharacterAttribute::Register();
    CharacterBuff::Register();
    HeroHealth::Register();
    HeroCharacterHealth::Register();
    BloodBar::Register();
    HeroMovement::Register();
    PlayerMoveController::Register();
    HeroAIMoveController::Register();
    DetectionCtrl::Register();
    NearCheck::Register();
    PickUpCheck::Register();

    // Weapons and the battle shop.
    HeroWeaponStore::Register();
    HeroSkillAnimations::Register();
    BulletDamage::Register();
    WeaponTestMode::Register();
    HeroBattleShop::Register();

    // Animation, sound and the follow camera.
    PresentationLinks::RegisterTypes();

    // The UI framework: panel manager, notice bar, language texts, snap carousel.
    HeroUIManager::Register();
    StartScene::Register();
    // Screens and their parts have separate calls: Home_Support and Home_SupportItem, for example,
    // are each registered by themselves.
    Home_Main::Register();
    Home_Main_StageSelect::Register();
    Home_Main_ProgressReward::Register();
    Home_TopResourcesBar::Register();
    Home_BottomNavigationBar::Register();
    Home_Support::Register();
    Home_SupportItem::Register();
    Home_Connecting::Register();
    WindowRemind::Register();
    WindowReward::Register();
    SText::Register();
    SettingsPanel::Register();
    AutoAdsorbScroll::Register();
}

}  // namespace cb
